#!/usr/bin/env bash
# Updating the game as a person meets it, against the web service stand-in:
#   1. A copy of the built game (executable and packages) starts with AutoPatch
#      on, pointed at a stand-in that offers a release newer than the installed
#      one with one file. The update menu appears by itself (read from the
#      screen); Enter on "Restart Now" ends the game, and the updater it starts
#      replaces the file in the game's folder with the release's (its content
#      checked, waited for at most 60 s).
#   2. With the stand-in stopped, the start-up check shows nothing; "Update" on
#      the title shows the checking screen and then the message that the
#      service could not be reached, which Enter closes; the game still runs
#      and exits normally. This run goes at a slow frame too.
# The updater installs only what a manifest signed with the build's key allows:
# the build must be configured with -DKILN_UPDATE_PUBLIC_KEY=<tests/data/update-signing/test.pub>.
# Usage: tests/e2e/update.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
game=$(realpath "$game")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 600 "$0" "$@"

export SDL_AUDIODRIVER=dummy
root=$(mktemp -d)
pid=
wm=
service=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$service" ] && kill "$service" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "update: FAIL: $*" >&2
  [ -n "${KILN_E2E_KEEP:-}" ] && cp -r "$root" "$KILN_E2E_KEEP"
  exit 1
}

build_dir=$(dirname "$game")
webservice=$(find "$build_dir" -maxdepth 4 -name kiln_webservice -type f -perm -u+x | head -n 1)
[ -n "$webservice" ] || fail "kiln_webservice is not built beside $game"
key="$source_dir/tests/data/update-signing/test.key"
[ -f "$key" ] || fail "no signing key at $key"

openbox --sm-disable --config-file /dev/null >"$root/wm.log" 2>&1 &
wm=$!
sleep 1

# The installed game: a folder of its own, so the updater may write there.
installed="$root/game"
mkdir -p "$installed"
cp "$game" "$installed/" || fail "cannot copy the game"
cp "$build_dir"/*.npk "$installed/" || fail "cannot copy the packages"
printf 'installed\n' >"$installed/patch_probe.txt"
release=$(sed -n 's/^UpdateName=\(.*\)\r\{0,1\}$/\1/p' "$source_dir/data/Version.ini" | tr -d '\r')
[ -n "$release" ] || fail "no release name in data/Version.ini"

# The stand-in's patch list: one newer release following the installed one.
project="$root/service/patches/flume"
mkdir -p "$project/summer" "$root/uploads"
printf '<patchinfo latest="Mirelight Summer" />\r\n<release name="Mirelight Summer" path="summer" previous="%s">\r\n\t<file name="patch_probe.txt" />\r\n</release>\r\n' \
  "$release" >"$project/RemotePatchInfo.xml"
printf 'patched by the stand-in\n' >"$project/summer/patch_probe.txt"
password='e2e Pa55 word'

start_service() {
  KILN_WEBSERVICE_PASSWORD="$password" "$webservice" --root "$root/service" --uploads "$root/uploads" \
    --sign-key "$key" >"$root/service.out" 2>"$root/service.err" &
  service=$!
  port=
  for _ in $(seq 1 100); do
    port=$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$root/service.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  fail "the stand-in did not start: $(cat "$root/service.err")"
}
stop_service() {
  kill -TERM "$service"
  wait "$service" 2>/dev/null
  service=
}

user="$root/user"
config="$user/Mirelight/Config/Config.ini"
shot="$root/screen.png"
export TMPDIR="$root/tmp"
mkdir -p "$TMPDIR" "$(dirname "$config")"
write_config() {
  # Fullscreen over the 1280x720 screen: the 1024x768 menu space is scaled by
  # 0.9375 into the middle 960 columns, so menu (x, y) is screen (160 + 0.9375 x, 0.9375 y).
  printf 'ShowInitialSetup: false\r\nAutoPatch: true\r\n[Video]\r\nFullscreen: true\r\nWidthFullscreen: 1280\r\nHeightFullscreen: 720\r\n[Network]\r\nWebServiceHost: 127.0.0.1\r\nWebServicePort: %s\r\nWebServicePassword: %s\r\n' \
    "$1" "$password" >"$config"
}

start_game() {
  (cd "$root" && KILN_USER_ROOT="$user" exec "$installed/mirelight" >"$root/game.log" 2>&1) &
  pid=$!
  wid=$(wait_game_window)
  [ -n "$wid" ] || fail "the game's window did not appear"
  sleep 1.5
  xdotool windowfocus --sync "$wid" || fail "cannot focus the game's window"
}
wait_game_exit() { # seconds
  for _ in $(seq 1 $(($1 * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not exit within $1 s"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || { cat "$root/game.log" >&2; fail "the game exited with $rc"; }
}


# The number of screen rows between $1 and $2 (screen y) in the columns
# 240..1040 that hold a pixel brighter than 100: menu text is light, the scene
# behind an open menu dimmed.
ink_rows() {
  import -window root "$shot" || fail "cannot capture the screen"
  convert "$shot" -crop "800x$(($2 - $1))+240+$1" +repage -colorspace gray -depth 8 -compress none pgm:- |
    perl -e 'local $/; my @v = split /\s+/, <STDIN>; shift @v while $v[0] !~ /^\d/; shift @v;
             my ($w, $h) = (shift @v, shift @v); shift @v; my $n = 0;
             for my $y (0 .. $h - 1) { for my $x (0 .. $w - 1) {
               if ($v[$y * $w + $x] > 100) { $n++; last } } }
             print "$n\n";'
}
# A message screen (the update menu, the could-not-be-reached message) writes
# its text above the middle of the menu space and its buttons just below it
# (screen y 375..430), where neither the checking screen's one line (on the
# middle) nor the title reaches; the title menu's items sit lower (440..550)
# and are gone while a message covers them.
message_shown() {
  [ "$(ink_rows 270 340)" -ge 8 ] && [ "$(ink_rows 375 430)" -ge 8 ] && [ "$(ink_rows 440 550)" -lt 3 ]
}
title_alone() { [ "$(ink_rows 440 550)" -ge 8 ] && [ "$(ink_rows 375 430)" -lt 3 ]; }
wait_title() { # seconds
  for _ in $(seq 1 $(($1 * 4))); do
    title_alone && return 0
    sleep 0.25
  done
  return 1
}
wait_message() { # seconds
  for _ in $(seq 1 $(($1 * 4))); do
    message_shown && return 0
    sleep 0.25
  done
  return 1
}

# 1. The update offered at start-up, accepted, installed by the updater.
start_service
write_config "$port"
start_game
wait_message 30 || fail "the update menu did not appear (the patch check got: $(cat "$root/service.err"))"
enter # "Restart Now" is lit
wait_game_exit 30
for _ in $(seq 1 600); do
  [ "$(cat "$installed/patch_probe.txt")" = "patched by the stand-in" ] && break
  sleep 0.1
done
[ "$(cat "$installed/patch_probe.txt")" = "patched by the stand-in" ] ||
  fail "the updater did not replace the file; its log: $(cat "$TMPDIR/KILN Game Engine/updater.log" 2>&1)"
[ "$(stat -c %a "$TMPDIR/KILN Game Engine")" = 700 ] || fail "the updater's working folder is not private"
grep -q "$password" "$TMPDIR/KILN Game Engine/LocalPatchInfo.xml" "$TMPDIR/KILN Game Engine/updater.log" &&
  fail "the password was written to a file"
stop_service

# 2. The service gone: nothing after the start-up check, the message after "Update".
for slow in 0 60; do
  write_config "$port"
  export KILN_SLOW_FRAME_MS=$slow
  start_game
  sleep 3
  wait_title 10 || fail "the title is not alone after the silent start-up check (slow $slow)"
  press Down 0.4
  press Down 0.4 # New Game, Options, Update
  enter
  wait_message 30 || fail "no message that the service could not be reached (slow $slow)"
  enter # Back
  wait_title 10 || fail "the message did not close back to the title (slow $slow)"
  kill -TERM "$pid"
  wait_game_exit 30
done
unset KILN_SLOW_FRAME_MS
echo "update: ok"
