#!/usr/bin/env bash
# Keys as a person presses them, in the built game under its own X server:
# Alt+Enter makes the window cover the screen and back, the screenshot key
# writes a file in Screenshots, and a binding saved by one run (the screenshot
# key moved from F12 to F1 in the saved file) is what the next run uses.
# Usage: tests/e2e/input_keys.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 180 "$0" "$@"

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
fail() { echo "input_keys: FAIL: $*" >&2; [ -n "${pid:-}" ] && tail -5 "$root/game.log" >&2; exit 1; }

# A desktop has a window manager, and a window turns fullscreen through it.
openbox --sm-disable --config-file /dev/null >"$root/wm.log" 2>&1 &
wm=$!
sleep 1

screenshots="$root/Mirelight/Screenshots"
bindings="$root/Mirelight/Config/ControlBindings.bnd"
shot="$root/screen.png"

start_game() {
  KILN_USER_ROOT="$root" "$game" >"$root/game.log" 2>&1 &
  pid=$!
  wid=$(wait_game_window)
  [ -n "$wid" ] || fail "the game's window did not appear"
  sleep 1
  xdotool windowfocus --sync "$wid" || fail "cannot focus the game's window"
}

stop_game() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || { cat "$root/game.log" >&2; fail "the game exited with $rc after SIGTERM"; }
}

# Brightness 0-255 of the screen at x, y: the mean of its three channels.
pixel() {
  import -window root "$shot" || fail "cannot capture the screen"
  convert "$shot" -format "%[fx:int(255*(p{$1,$2}.r+p{$1,$2}.g+p{$1,$2}.b)/3+0.5)]" info:
}

# The bounding box (WxH+X+Y) of the screen's light pixels.
light_box() {
  import -window root "$shot" || fail "cannot capture the screen"
  convert "$shot" -colorspace gray -threshold 40% -format "%@" info:
}

# True when a box lies within the 800x600 window centred on the 1280x720
# screen, give or take the window manager's frame.
inside_window() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  [ "$w" -gt 100 ] && [ "$x" -ge 230 ] && [ $((x + w)) -le 1050 ] && [ "$y" -ge 30 ] && [ $((y + h)) -le 670 ]
}

width() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

# Waits up to 10 s for the window's width to become $1.
wait_width() {
  for _ in $(seq 1 50); do
    [ "$(width)" = "$1" ] && return 0
    sleep 0.2
  done
  fail "window width $(width), expected $1 ($2)"
}

# Holds keys for a few frames, as fingers do, then lets go; the window gets the
# keyboard focus first, as a person clicking into it would.
press() {
  xdotool windowfocus --sync "$wid" || fail "cannot focus the game's window"
  sleep 0.2
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.2
}

count_shots() { find "$screenshots" -name '*.bmp' 2>/dev/null | wc -l; }

# Waits up to 5 s for $1 screenshots.
wait_shots() {
  for _ in $(seq 1 25); do
    [ "$(count_shots)" -ge "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# Run 1: the first run starts fullscreen over the 1280x720 screen, showing the
# title picture and the title menu (light on black); windowed it is 800x600 in
# the middle of a black desktop. The light parts of the screen show which:
# fullscreen they spread wider than the window could hold, windowed they stay
# inside it.
start_game
wait_width 1280 "first run starts fullscreen"
sleep 1
light=$(light_box)
[ "${light%%x*}" -gt 800 ] || fail "fullscreen, the picture is not screen-wide (light box $light)"
press alt+Return
wait_width 800 "Alt+Enter leaves fullscreen"
sleep 0.5
light=$(light_box)
inside_window "$light" || fail "windowed, the picture is not inside the 800x600 window (light box $light)"
press alt+Return
wait_width 1280 "Alt+Enter returns to fullscreen"
sleep 0.5
light=$(light_box)
[ "${light%%x*}" -gt 800 ] || fail "fullscreen again, the picture is not screen-wide (light box $light)"

press F12
wait_shots 1 || fail "F12 wrote no screenshot"
[ -s "$screenshots/screen_0000.bmp" ] || fail "screen_0000.bmp is missing or empty"
stop_game
[ -s "$bindings" ] || fail "no ControlBindings.bnd after the first run"

# Between runs: Utility.Screenshot's F12 (key 88) becomes F1 (key 59).
perl -0777 -pi -e 's/(Screenshot\0.*?\x01\0\0\0\x01\0\0\0)\x58(\0\0\0)/${1}\x3b${2}/s' "$bindings" \
  || fail "cannot edit the bindings file"
grep -q "$(printf 'Screenshot')" "$bindings" || fail "the bindings file lost its Screenshot control"

# Run 2: F12 no longer takes a screenshot, F1 does.
start_game
before=$(count_shots)
press F12
if wait_shots $((before + 1)); then fail "F12 still takes a screenshot after it was rebound"; fi
press F1
wait_shots $((before + 1)) || fail "F1, bound in the saved file, took no screenshot"
stop_game
perl -0777 -ne 'exit(/Screenshot\0.*?\x01\0\0\0\x01\0\0\0\x3b\0\0\0/s ? 0 : 1)' "$bindings" \
  || fail "the second run did not save the F1 binding back"

echo "input_keys: ok"
