#!/usr/bin/env bash
# A game played by a person is recorded and played again:
#   1. Under its own X server the game is played through xdotool with
#      KILN_RECORD: the title, the joke menus (one answered by a second
#      choice), steering and firing; then SIGTERM ends it like closing its
#      window. It saves the picture of its last frame (KILN_SCREENSHOT_AT_EXIT)
#      and the journal holds every frame.
#   2. The journal is played headless (offscreen video), in an empty user
#      folder, with KILN_REPLAY_QUIT=1: it plays every frame, says it went
#      nowhere of its own, ends with status 0, saves the picture of its last
#      frame and keeps none of the journal's settings. The two pictures are the same pixel for pixel: the same
#      menus, ship, shots, fish and score.
#   3. A damaged copy of the journal is refused with its reason and the game
#      runs live.
# The recording runs twice: at the game's own frame rate, then held at about
# five frames a second (KILN_SLOW_FRAME_MS), where a key tap falls inside one
# frame and the real clock's long frames are what the journal must carry.
# KILN_E2E_KEEP=<dir> keeps the pictures there for a look.
# Usage: tests/e2e/journal.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 800 "$0" "$@"

export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
pid=
label=setup
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "${KILN_E2E_KEEP:-}" ] && cp "$work"/*/*.bmp "$KILN_E2E_KEEP"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "journal.sh: FAIL ($label): $*" >&2
  for log in "$work"/*/game.log; do [ -f "$log" ] && { echo "== $log" >&2; tail -15 "$log" >&2; }; done
  exit 1
}

press() {
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key "$1"
  sleep "${2:-1}"
}
hold() { # key seconds
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# last_screenshot <root>: the newest picture the game saved there.
last_screenshot() {
  ls -t "$1"/Mirelight/Screenshots/*.bmp 2>/dev/null | head -1
}

# play <name> <slow frame ms>: records a game in $work/<name>.
play() {
  local name=$1 slow=$2
  local root="$work/$name"
  label="$name: recording"
  mkdir -p "$root/Mirelight/Config"
  printf 'ShowInitialSetup: false\r\nFixedGameFPS: 60\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\nWidthWindowed: 800\r\nHeightWindowed: 600\r\n' \
    >"$root/Mirelight/Config/Config.ini"
  KILN_USER_ROOT="$root" KILN_RECORD="$root/live.journal" KILN_SCREENSHOT_AT_EXIT=1 KILN_SLOW_FRAME_MS="$slow" \
    "$game" >"$root/game.log" 2>&1 &
  pid=$!
  wid=$(wait_game_window)
  [ -n "$wid" ] || fail "the game's window did not appear"
  sleep 1.5
  press Return    # New Game
  press Down 0.5  # the first joke menu's second answer
  press Return
  press Return
  press Return    # the game starts and fades in
  sleep 3
  hold Left 1.2
  for _ in $(seq 1 12); do press space 0.2; done
  hold Right 0.8
  for _ in $(seq 1 12); do press space 0.2; done
  sleep 1
  kill -TERM "$pid"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not end on SIGTERM"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "the recorded game exited with $rc"
  [ -s "$root/live.journal" ] || fail "no journal at KILN_RECORD"
  [ -n "$(last_screenshot "$root")" ] || fail "no picture of the last frame"
  # A game was on: the score's gold letters stand at the top left.
  local picture
  picture=$(last_screenshot "$root")
  local gold
  gold=$(convert "$picture" -crop 160x40+0+0 +repage -fx '(r>0.6&&b<0.45)?1:0' -format '%[fx:round(w*h*mean)]' info:)
  [ "$gold" -gt 20 ] || fail "the last picture shows no score ($gold gold pixels)"
}

# replay <name>: plays $work/<name>/live.journal headless and compares.
replay() {
  local name=$1
  local root="$work/$name" again="$work/$name-replay"
  label="$name: replay"
  mkdir -p "$again"
  SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 KILN_NONINTERACTIVE=1 KILN_USER_ROOT="$again" \
    KILN_REPLAY="$root/live.journal" KILN_REPLAY_QUIT=1 KILN_SCREENSHOT_AT_EXIT=1 \
    timeout 300 "$game" >"$again/game.log" 2>&1
  local rc=$?
  [ "$rc" -eq 0 ] || fail "the replay exited with $rc"
  grep -q '^Replaying ' "$again/game.log" || fail "the journal was not played"
  grep -q '^Replay finished: \([0-9]*\) of \1 frames' "$again/game.log" || fail "the replay did not play every frame"
  grep -q 'went its own way' "$again/game.log" && fail "$(grep 'went its own way' "$again/game.log")"
  local a b diff
  a=$(last_screenshot "$root")
  b=$(last_screenshot "$again")
  [ -n "$b" ] || fail "the replay saved no picture"
  diff=$(compare -metric AE "$a" "$b" null: 2>&1)
  [ "${diff%%.*}" = "0" ] || { cp "$a" "$work/$name-live.bmp"; cp "$b" "$work/$name-replayed.bmp"; fail "the last pictures differ in $diff pixels"; }
  # The journal's settings were played, not kept: the folder has the defaults
  # of its first start.
  tr -d '\r' <"$again/Mirelight/Config/Config.ini" | grep -qx 'FixedGameFPS: 60' && fail "the replay kept the journal's settings"
  echo "journal.sh: $name: $(stat -c %s "$root/live.journal") bytes for $(grep -o 'of [0-9]* frames' "$again/game.log" | head -1 | cut -d' ' -f2) frames, pictures identical"
}

play live 0
replay live
play slow 200
replay slow

# 3. A journal cut short is refused; the game runs its frames live and ends.
label=damaged
damaged="$work/damaged"
mkdir -p "$damaged"
head -c -5 "$work/live/live.journal" >"$damaged/cut.journal"
SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 KILN_NONINTERACTIVE=1 KILN_USER_ROOT="$damaged" \
  KILN_REPLAY="$damaged/cut.journal" KILN_REPLAY_QUIT=1 KILN_QUIT_AFTER_FRAMES=30 \
  timeout 300 "$game" >"$damaged/game.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "the live run after a refused journal exited with $rc"
grep -q "not replayed: it is truncated.*the game runs live" "$damaged/game.log" || fail "no clear refusal: $(head -3 "$damaged/game.log")"
grep -q '^frames: 30,' "$damaged/game.log" || fail "the game did not run its 30 frames live"
echo "journal.sh: ok"
