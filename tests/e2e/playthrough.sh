#!/usr/bin/env bash
# A whole game as a person plays it, in the built game under its own X server,
# read from the screen:
#   1. The title picture and menu show; Enter on New Game and on an answer in
#      each of the three joke menus starts the game (the title goes).
#   2. Holding an arrow key steers the ship: the view rides with it, and the
#      tube's white far end slides off the middle of the picture.
#   3. Holding Space fires; shots hit fish and the score text at the top left
#      changes.
#   4. The timeline runs on the game clock: the cameo slides in, the picture
#      flashes, then the closing message is written across the middle, in
#      that order.
#   5. Escape opens the pause menu; its "Title" (confirmed) returns to the
#      title, whose Exit (confirmed) ends the game with status 0, and
#      Config.ini is written.
# Each frame counts as a twentieth of a second of game time (FixedEngineFPS
# 20), so the 60-second timeline takes 1200 frames whatever the machine's speed.
# KILN_E2E_KEEP=<dir> keeps the screen captures there for a look.
# Usage: tests/e2e/playthrough.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 400 "$0" "$@"

export SDL_AUDIODRIVER=dummy
root=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "${KILN_E2E_KEEP:-}" ] && cp "$root"/*.png "$KILN_E2E_KEEP"/ 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "playthrough: FAIL: $*" >&2
  [ -f "$root/game.log" ] && tail -20 "$root/game.log" >&2
  exit 1
}

config="$root/Mirelight/Config/Config.ini"
mkdir -p "$(dirname "$config")"
# An 800x600 window at the screen's middle (240, 60); the 55:23 picture is
# letterboxed into its rows 132 to 466.
printf 'ShowInitialSetup: false\r\nFixedEngineFPS: 20\r\nFixedGameFPS: 60\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\nWidthWindowed: 800\r\nHeightWindowed: 600\r\n' >"$config"

KILN_USER_ROOT="$root" "$game" >"$root/game.log" 2>&1 &
pid=$!
wid=$(wait_game_window)
[ -n "$wid" ] || fail "the game's window did not appear"
sleep 1.5

# The window's client area on the screen: x y.
read -r wx wy < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
px=$wx
py=$((wy + 132))

# capture <name>: the picture (800x335) as $root/<name>.png.
capture() {
  import -window root -crop "800x335+$px+$py" +repage "$root/$1.png" || fail "cannot capture the screen"
}
# light <name> <w> <h> <x> <y>: pixels brighter than 60% in a region of a capture.
light() {
  convert "$root/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -threshold 60% \
    -format '%[fx:round(w*h*mean)]' info:
}
# mean <name> <w> <h> <x> <y>: mean brightness 0..255 of a region.
mean() {
  convert "$root/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format '%[fx:round(255*mean)]' info:
}
# A quick tap, then time for a menu's fade. The input layer keeps a key that
# went down and up between two frames as pressed for one frame; a longer hold
# would span several frames, each counted as a twentieth of a second here, and
# reach the menus' key repeat. The title runs at about a hundred frames a
# second, so even the time it takes to start a second xdotool between the
# press and the release was such a hold (seven frames reach the repeat): one
# xdotool sends both.
press() {
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key "$1"
  sleep "${2:-0.8}"
}
hold() { # key seconds
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool keydown "$1"
  sleep "$2"
}
release() { xdotool keyup "$1"; }

# score_light <name>: light pixels where the score text stands, top left.
score_light() {
  convert "$root/$1.png" -crop 120x30+0+0 +repage -colorspace Gray -threshold 40% \
    -format '%[fx:round(w*h*mean)]' info:
}

# 1. The title picture's letters fill the upper middle of the picture, and no
# score is written; after New Game and the joke menus the score is.
capture title
[ "$(light title 600 80 100 70)" -gt 2000 ] || fail "no title picture"
[ "$(score_light title)" -eq 0 ] || fail "a score on the title screen"
for _ in 1 2 3 4; do press Return; done
# The game fades in over its first five seconds of game clock.
for _ in $(seq 1 30); do
  capture started
  [ "$(score_light started)" -gt 20 ] && break
  sleep 0.5
done
[ "$(score_light started)" -gt 20 ] || fail "no game after New Game and the joke menus"

# 2. Steering: the camera rides with the ship, so while an arrow key moves the
# ship round the ring the whole view leans, and the white glow at the tube's
# far end, in the middle column while the ship is still, slides well off it
# (to the right for Left). The crosshairs cannot be told from the scene by
# colour: their pale cyan is also the bloom's round the fish.
# far_end_x <name>: the mean column of the picture's white pixels; -1 for none.
far_end_x() {
  convert "$root/$1.png" -fx '(r>0.9&&g>0.9&&b>0.9)?1:0' -define connected-components:verbose=true \
    -connected-components 8 null: 2>/dev/null |
    awk 'NR > 1 && $NF ~ /255/ { split($3, c, ","); n += $4; sx += c[1] * $4 }
         END { print n ? int(sx / n) : -1 }'
}
# A fish circling just ahead of the ship can hide the far end for a moment
# (the sooner, the faster the machine draws, since every frame is a twentieth
# of a second of game time): wait, bounded, for it to pass.
for _ in $(seq 1 20); do
  capture still
  [ "$(far_end_x still)" -ge 0 ] && break
  sleep 0.3
done
# The lean grows with game time, and game time with frames: on a loaded
# machine 1.5 s of holding is fewer frames, so keep holding (bounded) until
# the view has leant or the time is up.
hold Left 1.5
for _ in $(seq 1 12); do
  capture steering
  [ "$(far_end_x steering)" -ge 440 ] && break
  sleep 0.5
done
release Left
still=$(far_end_x still)
steering=$(far_end_x steering)
rest=$((still - 400))
[ "$still" -lt 0 ] || [ "${rest#-}" -le 30 ] || fail "the tube's far end is off the middle before steering ($still)"
[ "$steering" -ge 440 ] || fail "the view did not lean while steering (far end at $still, then $steering)"

# 3. Firing: each press of Space fires one shot. Once shots hit, the score
# text changes; only its own colour (gold over the scene) is compared.
score_mask() { # name -> $root/<name>_score.png
  convert "$root/$1.png" -crop 120x30+0+0 +repage -fx '(r>0.6&&b<0.45)?1:0' "$root/$1_score.png"
}
capture before_fire
for _ in $(seq 1 40); do press space 0.1; done
sleep 1
capture after_fire
score_mask before_fire
score_mask after_fire
diff=$(compare -metric AE "$root/before_fire_score.png" "$root/after_fire_score.png" null: 2>&1)
[ "$(mean after_fire 800 335 0 0)" -lt 150 ] || fail "the picture flashed before the score could be read"
[ "${diff%%.*}" -gt 20 ] || fail "the score text did not change after firing ($diff pixels differ)"

# 4. The timeline: flash, then the closing message, in that order, within the
# game's first minute. The message is written across the middle rows, wider
# than the tube's bright middle: its letters light both sides of it.
message_light() {
  echo $(($(light "$1" 120 25 180 155) + $(light "$1" 120 25 500 155)))
}
[ "$(message_light started)" -lt 100 ] || fail "the middle rows are bright before any message"
flashed=
message=
for i in $(seq 1 400); do
  capture t
  if [ -z "$flashed" ] && [ "$(mean t 800 335 0 0)" -gt 150 ]; then
    flashed=$i
    cp "$root/t.png" "$root/flash.png"
  fi
  if [ -n "$flashed" ] && [ "$(message_light t)" -gt 150 ] && [ "$(mean t 800 335 0 0)" -lt 150 ]; then
    # The message's letters stand across the middle rows once the flashing is over.
    sleep 1
    capture t2
    if [ "$(message_light t2)" -gt 150 ]; then
      message=$i
      cp "$root/t2.png" "$root/message.png"
      break
    fi
  fi
  sleep 0.1
done
[ -n "$flashed" ] || fail "the picture never flashed"
[ -n "$message" ] || fail "no closing message after the flash"

# 5. Pause, back to the title, exit. Each step is captured for KILN_E2E_KEEP.
press Escape
capture paused
press Down # Resume, Options, Quit to Title
press Down
press Return
capture confirm_title
press Left # Yes; a confirmation starts on No
press Return 1.5
capture title_again
press Down # New Game, Options, Check for Updates, Exit
press Down
press Down
press Return
capture confirm_exit
press Left
press Return
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end through the menus"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "the game exited with $rc"
[ -s "$config" ] && grep -q '^FixedEngineFPS' "$config" || fail "Config.ini was not written"
# The flicker above is the design's default; the game's own setting that
# softens it is written beside the engine's, off.
tr -d '\r' <"$config" | grep -A1 -x '\[Game\]' | grep -qx 'ReduceFlashing: false' ||
  fail "Config.ini has no [Game] ReduceFlashing: false"
echo "playthrough: ok"
