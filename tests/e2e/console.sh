#!/usr/bin/env bash
# The developer console as a person uses it, in the built game under its own X
# server: the key left of 1 opens it over the top of the picture; typed lines
# run as commands: "help" lists them, "set ShowFPS true" puts the frame counter
# on the screen, "screenshot" writes a file in Screenshots, "setres 800x600"
# resizes the window, a line setting the web service password (two words) is
# echoed masked and sets it, and "quit" ends the game with status 0. Config.ini
# keeps the new settings and ConsoleMemory.txt (owner-only) the typed lines
# exactly, in order, without the password line.
# The whole session runs twice: at the game's own frame rate, then held at
# about three frames a second (FixedEngineFPS and KILN_SLOW_FRAME_MS), where
# every line is still typed at 40 ms a key, so that several keys, Shift changes
# and doubled letters arrive within one frame and must come out as typed.
# KILN_E2E_KEEP=<dir> keeps the last screen capture there for a look.
# Usage: tests/e2e/console.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 600 "$0" "$@"

export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
pid=
wm=
label=setup
root=$work
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "${KILN_E2E_KEEP:-}" ] && cp "$root"/*.png "$KILN_E2E_KEEP"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "console.sh: FAIL ($label): $*" >&2
  [ -f "$root/game.log" ] && tail -20 "$root/game.log" >&2
  exit 1
}

openbox --sm-disable --config-file /dev/null >"$work/wm.log" 2>&1 &
wm=$!
sleep 1

focus() { xdotool windowfocus --sync "$wid" || fail "cannot focus the game's window"; sleep 0.2; }

# A finger's tap, then a wait for the game to show what it did. Down and up
# are one xdotool, so a loaded machine cannot stretch the hold into the X
# server's auto-repeat (a repeat arrives as a second press and toggles the
# console back).
press() {
  focus
  xdotool keydown "$1" sleep 0.15 keyup "$1"
  sleep "$settle"
}

# Types a line at an ordinary typist's pace, then Enter.
enter() {
  focus
  xdotool type --delay 40 "$1"
  sleep "$settle"
  press Return
}

# The window's client rectangle on the screen: x y width height.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}'
}

# Mean brightness (0..255) of a rectangle of the window: x y w h inside it.
region_mean() {
  read -r wx wy _ _ < <(geometry)
  import -window root "$shot" || fail "cannot capture the screen"
  convert "$shot" -crop "$3x$4+$((wx + $1))+$((wy + $2))" +repage -colorspace Gray \
    -format '%[fx:round(255*mean)]' info:
}

# Pixels of a rectangle of the window brighter than 230 (text on the grey).
bright_pixels() {
  read -r wx wy _ _ < <(geometry)
  import -window root "$shot" || fail "cannot capture the screen"
  convert "$shot" -crop "$3x$4+$((wx + $1))+$((wy + $2))" +repage -colorspace Gray \
    -threshold 90% -format '%[fx:round(w*h*mean)]' info:
}

wait_size() { # width height
  for _ in $(seq 1 50); do
    read -r _ _ w h < <(geometry)
    [ "$w" = "$1" ] && [ "$h" = "$2" ] && return 0
    sleep 0.2
  done
  fail "window is ${w}x${h}, expected $1x$2"
}

wait_exit() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  return 1
}

# session <label> <extra ms a frame>
session() {
  label=$1
  local slow=$2 fixed=
  root="$work/$label"
  user="$root/Mirelight"
  config="$user/Config/Config.ini"
  memory="$user/Config/ConsoleMemory.txt"
  screenshots="$user/Screenshots"
  shot="$root/screen.png"
  settle=0.3
  if [ "$slow" -gt 0 ]; then
    settle=1.2
    fixed='FixedEngineFPS: 20\r\n'
  fi
  mkdir -p "$user/Config"
  printf "ShowInitialSetup: false\r\nShowFPS: false\r\n${fixed}[Video]\r\nFullscreen: false\r\nVSync: false\r\nWidthWindowed: 640\r\nHeightWindowed: 480\r\nFixedAspectRatio: 0\r\n" >"$config"

  # Line-buffered, so a failure shows the console's lines up to that moment.
  KILN_USER_ROOT="$root" KILN_SLOW_FRAME_MS="$slow" stdbuf -oL "$game" >"$root/game.log" 2>&1 &
  pid=$!
  wid=$(wait_game_window)
  [ -n "$wid" ] || fail "the game's window did not appear"
  sleep 1

  wait_size 640 480
  # A patch right of the console's text and of the title's letters, a hundred
  # rows down, where the backdrop is well in from its fading top edge.
  local before after closed shift count newest x y rc
  before=$(region_mean 585 100 40 10)
  [ "$(bright_pixels 0 0 120 24)" -eq 0 ] || fail "text in the top-left corner before ShowFPS"

  press grave
  after=$(region_mean 585 100 40 10)
  # The backdrop is a translucent grey: it lifts the title screen's black and
  # would dim a light picture. Either way the corner changes.
  shift=$((after - before))
  [ "${shift#-}" -ge 8 ] || fail "the open console does not shade the top of the window ($before -> $after)"
  [ "$(bright_pixels 0 0 400 60)" -gt 40 ] || fail "the open console shows no text"

  enter "help"
  enter "set ShowFPS true"
  press grave
  closed=$(region_mean 585 100 40 10)
  shift=$((closed - before))
  [ "${shift#-}" -le 3 ] || fail "the console did not close ($before -> $closed)"
  [ "$(bright_pixels 0 0 120 24)" -gt 20 ] || fail "set ShowFPS true did not show the frame counter"

  press grave
  count=$(find "$screenshots" -name '*.bmp' 2>/dev/null | wc -l)
  enter "screenshot"
  for _ in $(seq 1 50); do
    [ "$(find "$screenshots" -name '*.bmp' 2>/dev/null | wc -l)" -gt "$count" ] && break
    sleep 0.2
  done
  newest=$(ls -t "$screenshots"/*.bmp 2>/dev/null | head -1)
  [ -n "$newest" ] && [ "$(head -c 2 "$newest")" = "BM" ] || fail "screenshot wrote no BMP file"
  # The picture holds the open console: its top is dark.
  [ "$(convert "$newest" -crop 60x8+560+4 +repage -colorspace Gray -format '%[fx:round(255*mean)]' info:)" -lt 96 ] \
    || fail "the screenshot does not show the open console"

  enter "setres 800x600"
  wait_size 800 600
  read -r x y _ _ < <(geometry)
  [ $((x - 240)) -le 20 ] && [ $((240 - x)) -le 20 ] && [ $((y - 60)) -le 40 ] && [ $((60 - y)) -le 40 ] \
    || fail "the 800x600 window is not centred (at $x,$y)"
  [ "$(region_mean 720 4 70 8)" -lt 96 ] || fail "after setres the console no longer covers the top"

  # Capitals and doubled letters: Shift and repeats inside one frame.
  enter "Set Video Fullscreen false"
  enter "set Network WebServicePassword hunter2 x"
  enter "quit"
  wait_exit || fail "quit did not end the game"
  wait "$pid"
  rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "the game exited with $rc after quit"

  # The console's lines reach stdout too.
  grep -q '^setres 1280x720: set the resolution' "$root/game.log" || fail "help did not list setres"
  grep -q '^ShowFPS set to true$' "$root/game.log" || fail "set did not say what it did"
  grep -q '^ShowFPS: true' "$config" || fail "Config.ini lost ShowFPS: true"
  grep -q '^WidthWindowed: 800' "$config" && grep -q '^HeightWindowed: 600' "$config" \
    || fail "Config.ini does not keep 800x600"
  grep -q '^WebServicePassword: hunter2 x'$'\r' "$config" || fail "the password of two words was not set"
  grep -q '^set Network WebServicePassword \*\*\*\*$' "$root/game.log" || fail "the password line was not echoed masked"
  grep -q hunter2 "$root/game.log" && fail "the password reached the console's output"
  [ -f "$memory" ] || fail "no ConsoleMemory.txt"
  [ "$(stat -c %a "$memory")" = 600 ] || fail "ConsoleMemory.txt is not owner-only"
  local expected remembered
  expected=$(printf '%s\n' "help" "set ShowFPS true" "screenshot" "setres 800x600" "Set Video Fullscreen false" "quit")
  remembered=$(tr -d '\r' <"$memory" | sed -n 's/^MemoryLine[0-9][0-9]: //p')
  [ "$remembered" = "$expected" ] || fail "ConsoleMemory.txt holds $(printf '%q' "$remembered")"
  grep -qi password "$memory" && fail "the password line reached ConsoleMemory.txt"
  echo "console.sh: $label ok"
}

session normal 0
session slow 300
echo "console.sh: ok"
