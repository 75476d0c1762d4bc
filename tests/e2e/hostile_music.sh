#!/usr/bin/env bash
# A music file with a huge junk tail in the Mods folder must not hold the game
# back: it reaches its first frame within a few seconds and quits on SIGTERM
# through the ordinary quit path (settings saved, status 0).
#   vast: the game's own helixneb.ogg padded to 2 GB (sparse): over the music
#         cap, refused unread with a line naming the limit; the game runs
#         without music.
#   tail: the same padded by 48 MB (under the cap): it opens at once and the
#         music plays (captured through SDL's disk driver).
# Usage: tests/e2e/hostile_music.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 240 "$0" "$game"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "hostile_music: FAIL: $*" >&2
  exit 1
}

# u32 <file> <offset>: the little-endian 32-bit value there
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# extract <package> <entry> <out>: one entry of an ".npk" package (a 12-byte
# header: magic, directory offset, directory size; 256-byte entries: a
# 248-byte path, offset, size).
extract() {
  local package=$1 want=$2 out=$3 dir size count i at name
  dir=$(u32 "$package" 4)
  size=$(u32 "$package" 8)
  count=$((size / 256))
  for ((i = 0; i < count; i++)); do
    at=$((dir + i * 256))
    name=$(dd if="$package" bs=1 skip="$at" count=248 status=none | tr -d '\0')
    if [ "$name" = "$want" ]; then
      dd if="$package" of="$out" bs=1M iflag=skip_bytes,count_bytes skip="$(u32 "$package" $((at + 248)))" \
        count="$(u32 "$package" $((at + 252)))" status=none
      return 0
    fi
  done
  return 1
}

enter() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool keydown Return
  sleep 0.15
  xdotool keyup Return
  sleep 0.8
}

music=$work/helixneb.ogg
extract "$(dirname "$game")/FlumeHeavy.npk" helixneb.ogg "$music" || fail "helixneb.ogg is not in FlumeHeavy.npk"
realSize=$(stat -c %s "$music")
[ "$realSize" -gt 1000 ] || fail "the extracted music is only $realSize bytes"

# run <name> <padded size> <plays>: starts the game with the padded music in
# Mods, optionally starts a game (the music plays), then sends SIGTERM.
run() {
  local name=$1 padded=$2 plays=$3 root=$work/$1 pid wid= rc startup
  mkdir -p "$root/Mirelight/Config" "$root/Mirelight/Mods"
  printf '%b' "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n[Audio]\r\nMasterVolume: 1.000000\r\nMusicVolume: 1.000000\r\nSoundVolume: 0.000000\r\n" \
    >"$root/Mirelight/Config/Config.ini"
  cp "$music" "$root/Mirelight/Mods/helixneb.ogg"
  truncate -s "$padded" "$root/Mirelight/Mods/helixneb.ogg"
  # A frame count far beyond the run, so that the frame timing (with the
  # start-up figure) is printed at the end of a run that SIGTERM ends.
  KILN_USER_ROOT=$root KILN_NONINTERACTIVE=1 KILN_QUIT_AFTER_FRAMES=1000000 LIBGL_ALWAYS_SOFTWARE=1 \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" \
    timeout 90 "$game" >"$work/$name.log" 2>&1 &
  pid=$!
  wid=$(wait_game_window)
  if [ -z "$wid" ]; then
    kill -KILL "$pid"
    tail -20 "$work/$name.log" >&2
    fail "the game's window did not appear in the '$name' run"
  fi
  sleep 1
  if [ "$plays" = yes ]; then
    for _ in 1 2 3 4; do enter "$wid"; done
    sleep 2
  fi
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  [ $rc -eq 0 ] || { tail -20 "$work/$name.log" >&2; fail "the game exited with $rc after SIGTERM in the '$name' run"; }
  grep -q '^SessionID: 1' "$root/Mirelight/Config/Config.ini" ||
    fail "the settings were not saved on SIGTERM in the '$name' run"
  startup=$(sed -n "s/^start-up: \([0-9]*\) ms from the program's start to the first frame$/\1/p" "$work/$name.log")
  [ -n "$startup" ] || { tail -20 "$work/$name.log" >&2; fail "no start-up figure in the '$name' run"; }
  echo "hostile_music: $name: first frame $startup ms after the start (music padded to $padded bytes)"
  [ "$startup" -lt 15000 ] || fail "the first frame came $startup ms after the start in the '$name' run"
}

run vast 2G no
grep -q 'helixneb.ogg is 2147483648 bytes, over the 67108864-byte limit' "$work/vast.log" ||
  { tail -20 "$work/vast.log" >&2; fail "the 2 GB music was not refused with its limit named"; }

run tail $((realSize + 48 * 1024 * 1024)) yes
grep -q 'not loaded' "$work/tail.log" && { grep 'not loaded' "$work/tail.log" >&2; fail "the music with a 48 MB tail was not loaded"; }
peak=$(od -An -v -td2 -w2 "$work/tail.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > p) p = v } BEGIN { p = 0 } END { print p }')
echo "hostile_music: tail: the music's largest sample is $peak"
[ "$peak" -gt 1000 ] || fail "the music with a 48 MB tail was not heard (largest sample $peak)"
exit 0
