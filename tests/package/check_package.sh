#!/usr/bin/env bash
# The Debian package as a player gets it: cpack builds it from the built tree,
# dpkg-deb unpacks it into a temporary folder, and the game started from
# there as `mirelight` (found on PATH in /usr/games, as Debian keeps games;
# no build folder in reach) runs headless for 300 frames with its own user
# root and exits 0, having opened the installed packages; so does the tree
# cmake --install lays out (bin/, share/mirelight/), for 60 frames. The
# desktop entry and the AppStream file pass their validators, lintian finds
# no error (its warnings are printed), and no installed file holds the build
# or source folder's path.
# Usage: tests/package/check_package.sh build
set -uo pipefail

build=$(cd "${1:?usage: $0 path/to/build}" && pwd) || exit 1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check_package.sh: FAIL: $*" >&2
  exit 1
}

rm -f "$build"/mirelight_*.deb
(cd "$build" && timeout 600 cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$build"/mirelight_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single mirelight_*.deb"
deb=${debs[0]}
echo "package: ${deb##*/}"
dpkg-deb -f "$deb" Depends

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for file in usr/games/mirelight usr/share/mirelight/Engine.npk usr/share/doc/mirelight/copyright \
            usr/share/icons/hicolor/256x256/apps/*.png usr/share/applications/*.desktop \
            usr/share/metainfo/*.metainfo.xml; do
  compgen -G "$root/$file" >/dev/null || fail "the package lacks $file"
done

# Starts `mirelight` found on PATH in the given folder, from a folder that
# holds no content, so only the installed tree can serve it.
run_installed() { # folder frames what
  local user="$work/user-$2" log="$work/game-$2.log" status
  (cd "$work" && PATH="$1:$PATH" KILN_USER_ROOT="$user" KILN_QUIT_AFTER_FRAMES=$2 \
    KILN_NONINTERACTIVE=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    timeout 300 mirelight >"$log" 2>&1)
  status=$?
  [ $status -eq 0 ] || { tail -20 "$log"; fail "$3 exited with $status"; }
  grep -q "^frames: $2," "$log" || { tail -20 "$log"; fail "$3 did not run its $2 frames"; }
  for package in Engine Flume FlumeHeavy FlumeVersion; do
    grep -q "^Package $package.npk: [1-9]" "$log" || { cat "$log"; fail "$3 did not open $package.npk"; }
  done
}
run_installed "$root/usr/games" 300 "the packaged game"

# The same tree from cmake --install keeps the game in bin/.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
[ -x "$prefix/bin/mirelight" ] && [ -f "$prefix/share/mirelight/Engine.npk" ] || fail "cmake --install: no bin/mirelight and share/mirelight/"
run_installed "$prefix/bin" 60 "the game installed by cmake --install"

desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

timeout 300 lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
cat "$work/lintian.log"
[ $lintian_status -eq 0 ] || fail "lintian reports errors"

for path in "$build" "$source_dir"; do
  if grep -r -l -F "$path" "$root" "$prefix"; then
    fail "installed files name $path"
  fi
done
echo "check_package.sh: passed"
