#!/usr/bin/env bash
# Settings a person (or a careless edit) leaves out of range, in the built
# game under its own X server: a Config.ini asking for a 0 x -5 window opens
# the smallest window, 320 x 200, and keeps it; "setres 0x0" at the console is
# refused with a line saying why and the window stays; an infinite mouse speed
# typed at the console is refused; a password typed in capitals is saved in
# capitals; the file written at exit holds the sizes brought in. Then the game
# is started the way ./run.sh does, by a shell that spends a while first (the
# build) and then execs it: the start-up figure counts from the game's own
# start, not the shell's.
# Usage: tests/e2e/settings.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 240 "$0" "$@"

export SDL_AUDIODRIVER=dummy
root=$(mktemp -d)
pid=
wm=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "settings.sh: FAIL: $*" >&2
  [ -f "$root/game.log" ] && tail -20 "$root/game.log" >&2
  exit 1
}

openbox --sm-disable --config-file /dev/null >"$root/wm.log" 2>&1 &
wm=$!
sleep 1

user="$root/Mirelight"
config="$user/Config/Config.ini"
mkdir -p "$user/Config"
printf 'ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\nWidthWindowed: 0\r\nHeightWindowed: -5\r\n[Input]\r\nMouseScalar: nan\r\n' >"$config"

KILN_USER_ROOT="$root" "$game" >"$root/game.log" 2>&1 &
pid=$!
wid=$(wait_game_window)
[ -n "$wid" ] || fail "the game's window did not appear"
sleep 1

focus() { xdotool windowfocus --sync "$wid" || fail "cannot focus the game's window"; sleep 0.2; }
press() {
  focus
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.3
}
# Slowly enough that every key is down in a frame of its own.
enter() {
  focus
  xdotool type --delay 250 "$1"
  sleep 0.2
  press Return
}
size() { xwininfo -id "$wid" | awk '/^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print w "x" h}'; }
wait_exit() { # seconds
  for _ in $(seq 1 $(($1 * 5))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  return 1
}

[ "$(size)" = 320x200 ] || fail "a 0 x -5 window opened as $(size), not 320x200"

press grave
enter "setres 0x0"
sleep 1
[ "$(size)" = 320x200 ] || fail "setres 0x0 changed the window to $(size)"
enter "set Input MouseScalar 1e37"
enter "set Network WebServicePassword MENUS"
enter "quit"
wait_exit 20 || fail "quit did not end the game"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "the game exited with $rc after quit"
# The console's lines reach the log file in blocks: read it once the game is gone.
grep -q 'WidthWindowed: "0" is out of range (at least 320); 320 is used' "$root/game.log" \
  || fail "the stored width was not reported"
grep -q 'resolution "0x0" refused: the smallest is 320x200' "$root/game.log" || fail "setres 0x0 was not refused"
grep -q 'MouseScalar: "1e37" is out of range (-5 to 5); it stays 0.000000' "$root/game.log" \
  || fail "an infinite mouse speed was not refused"
for line in "WidthWindowed: 320" "HeightWindowed: 200" "MouseScalar: 0.000000" "WebServicePassword: MENUS"; do
  grep -q "^$line"$'\r'"\$" "$config" || fail "Config.ini lacks \"$line\""
done

# As ./run.sh: a shell that works for a while (there, the build), then execs.
delay=4
KILN_USER_ROOT="$root" KILN_QUIT_AFTER_FRAMES=30 \
  bash -c 'sleep "$1"; exec "$2"' _ "$delay" "$game" >"$root/timed.log" 2>&1 &
pid=$!
wait_exit 120 || fail "the timed run did not end after its 30 frames"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "the timed run exited with $rc"
startup=$(sed -n "s/^start-up: \([0-9]*\) ms from the program's start to the first frame.*/\1/p" "$root/timed.log")
[ -n "$startup" ] || { cat "$root/timed.log" >&2; fail "no start-up figure"; }
[ "$startup" -lt $((delay * 1000)) ] || fail "start-up of $startup ms counts the ${delay} s before the exec"
echo "settings.sh: ok (start-up $startup ms after a ${delay} s wait before the exec)"
