#!/usr/bin/env bash
# The initial setup dialog and the splash screen, as a person meets them on a
# first run: under its own Xvfb, driven by xdotool, checked through screenshots,
# window sizes, Config.ini and exit codes.
#   1. No Config.ini: the dialog shows its group boxes and resolution list, and
#      its longest text, the statistics line, whole on two lines inside its
#      group; the player picks 800x600, unticks Fullscreen and presses OK. The splash
#      (the test fixture, as a loose file in the user's Mods folder) appears
#      centred and is gone once the game window shows; the game window is
#      800x600 and Config.ini holds that size when the game has ended.
#   2. No Config.ini: the player presses Cancel. The game exits with status 0
#      without ever showing its window; Config.ini is written with
#      ShowInitialSetup still on.
# Usage: tests/e2e/setup_dialog.sh path/to/mirelight
set -uo pipefail

fail() { echo "setup_dialog.sh: FAIL: $*" >&2; exit 1; }

# Dialog-relative click and probe positions, in pixels: the dialog is laid out
# in dialog units of 1.5 x 1.625 pixels.
COMBO_X=225 COMBO_Y=43          # the resolution drop-down
ITEM_X=225 ITEM0_Y=58 ITEM_PITCH=15
FULLSCREEN_X=147 FULLSCREEN_Y=103
OK_X=525 OK_Y=150
CANCEL_X=609 CANCEL_Y=150
MODES="640x480,800x600,1280x720"

# Waits up to $2 seconds for a visible window whose name matches $1; prints its id.
wait_window() {
  local deadline=$((SECONDS + $2)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Mean of red, green and blue (0..255) over a rectangle of a screenshot.
region_rgb() { # file x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]' info:
}
region_min() { # file x y w h -> darkest grey level 0..255
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format '%[fx:round(255*minima)]' info:
}

click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.4; }

start_game() { # user root, log
  KILN_USER_ROOT="$1" KILN_DISPLAY_MODES="$MODES" timeout 180 "$GAME" >"$2" 2>&1 &
  GAME_PID=$!
}

stop_game() {
  [ -n "${GAME_PID:-}" ] || return 0
  kill -TERM "$GAME_PID" 2>/dev/null
  local deadline=$((SECONDS + 30))
  while kill -0 "$GAME_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  kill -KILL "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
  GAME_STATUS=$?
  GAME_PID=
}

dialog_origin() { # id -> sets DX DY
  eval "$(xdotool getwindowgeometry --shell "$1")"
  DX=$X DY=$Y
}

# The dark ink (text) of a rectangle: "right height", right the last column
# holding ink and height the rows from the first to the last holding it
# (relative to the rectangle); "none" without ink.
dark_ink() { # file x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -depth 8 -compress none pgm:- |
    perl -e 'local $/; my @v = split /\s+/, <STDIN>; shift @v while $v[0] !~ /^\d/; shift @v;
      my ($w, $h) = (shift @v, shift @v); shift @v; my ($r, $t, $b) = (-1, -1, -1);
      for my $y (0 .. $h - 1) {
        for my $x (0 .. $w - 1) { next unless $v[$y * $w + $x] < 100; $r = $x if $x > $r;
          $t = $y if $t < 0; $b = $y } }
      print $r < 0 ? "none\n" : "$r " . ($b - $t + 1) . "\n"'
}

# The statistics check box's text (dialog units 244, 23, 183 wide: pixels 366
# to 640) wraps at its right edge instead of being cut there: two lines (one
# line's ink is about 11 pixels high), the ink ending short of that edge. The
# rectangle starts right of the box itself and ends above the next check box.
check_statistics_line() { # screenshot
  local right height
  read -r right height <<<"$(dark_ink "$1" $((DX + 385)) $((DY + 35)) 270 27)"
  [ "$right" != none ] || fail "no statistics text in the dialog"
  [ "$height" -ge 17 ] || fail "the statistics text is one line ($height px high), cut at the group's edge"
  [ $((385 + right)) -le 638 ] || fail "the statistics text reaches x $((385 + right)), its edge (cut off)"
}

check_dialog_picture() { # screenshot
  local shot=$1 grey face field
  # The "Video options" group box's top edge, right of its caption: a grey line on the face.
  grey=$(region_min "$shot" $((DX + 150)) $((DY + 14)) 100 8)
  face=$(region_rgb "$shot" $((DX + 20)) $((DY + 120)) 40 8)
  [ "$grey" -lt 200 ] || fail "no group box edge in the dialog (darkest $grey)"
  [ "${face%% *}" -ge 225 ] || fail "the dialog's face is not light grey ($face)"
  # The drop-down's white field between its text and its arrow.
  field=$(region_rgb "$shot" $((DX + 250)) $((DY + 37)) 30 10)
  [ "$field" = "255 255 255" ] || fail "no white drop-down field in the dialog ($field)"
}

scenario_ok() {
  local root=$WORK/ok shot splash_seen=0 id game w h config
  mkdir -p "$root/Mirelight/Mods"
  cp "$FIXTURE" "$root/Mirelight/Mods/splash.bmp"
  start_game "$root" "$WORK/ok.log"
  id=$(wait_window '^Initial Setup$' 60) || fail "the dialog did not appear on the first run"
  dialog_origin "$id"
  sleep 1
  import -window root "$WORK/dialog.png"
  check_dialog_picture "$WORK/dialog.png"
  check_statistics_line "$WORK/dialog.png"

  click_at $((DX + COMBO_X)) $((DY + COMBO_Y))
  import -window root "$WORK/list.png"
  click_at $((DX + ITEM_X)) $((DY + ITEM0_Y + ITEM_PITCH))
  click_at $((DX + FULLSCREEN_X)) $((DY + FULLSCREEN_Y))
  click_at $((DX + OK_X)) $((DY + OK_Y))

  game=$(wait_window '^Mirelight$' 120) || fail "no game window after OK"

  eval "$(xdotool getwindowgeometry --shell "$game")"
  w=$WIDTH h=$HEIGHT
  sleep 1
  stop_game
  [ "$w"x"$h" = 800x600 ] || fail "the game window is ${w}x$h, not the chosen 800x600"
  [ "$GAME_STATUS" = 0 ] || fail "the game exited with $GAME_STATUS after a quit request"
  config=$root/Mirelight/Config/Config.ini
  [ -f "$config" ] || fail "no Config.ini after the run"
  grep -q '^WidthWindowed: 800' "$config" && grep -q '^HeightWindowed: 600' "$config" ||
    fail "Config.ini does not hold the chosen 800x600"
  grep -q '^Fullscreen: false' "$config" || fail "Config.ini does not hold the unticked Fullscreen"
  grep -q '^ShowInitialSetup: false' "$config" || fail "ShowInitialSetup is still on after a completed run"
}

scenario_cancel() {
  local root=$WORK/cancel id config deadline
  mkdir -p "$root"
  start_game "$root" "$WORK/cancel.log"
  id=$(wait_window '^Initial Setup$' 60) || fail "the dialog did not appear on the first run"
  dialog_origin "$id"
  sleep 1
  click_at $((DX + CANCEL_X)) $((DY + CANCEL_Y))
  deadline=$((SECONDS + 60))
  while kill -0 "$GAME_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    xdotool search --onlyvisible --name '^Mirelight$' >/dev/null 2>&1 && fail "a game window showed after Cancel"
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "the game is still running a minute after Cancel"
  wait "$GAME_PID"
  GAME_STATUS=$?
  GAME_PID=
  [ "$GAME_STATUS" = 0 ] || fail "Cancel ended the game with status $GAME_STATUS"
  config=$root/Mirelight/Config/Config.ini
  [ -f "$config" ] || fail "no Config.ini after Cancel"
  grep -q '^ShowInitialSetup: true' "$config" || fail "ShowInitialSetup was turned off by a cancelled run"
}

# The splash shows from start-up until the game window does: a fraction of a
# second. The game is held still (SIGSTOP) while each look is taken, so a
# mapped splash stays on the screen for the screenshot whatever the load.
scenario_splash() {
  local root=$WORK/splash splash_seen=0 splash_drawn=0 game= pid deadline r=- g=- b=-
  mkdir -p "$root/Mirelight/Mods" "$root/Mirelight/Config"
  cp "$FIXTURE" "$root/Mirelight/Mods/splash.bmp"
  printf 'ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\n' >"$root/Mirelight/Config/Config.ini"
  start_game "$root" "$WORK/splash.log"
  deadline=$((SECONDS + 120))
  while [ -z "${pid:-}" ] && [ $SECONDS -lt $deadline ]; do pid=$(pgrep -P "$GAME_PID" | head -1); done
  while [ $SECONDS -lt $deadline ]; do
    kill -STOP "$pid" 2>/dev/null
    # Mapped is not yet drawn: look again, a little later, until the picture shows.
    if [ $splash_drawn = 0 ] && xdotool search --onlyvisible --name '^Splash Screen Window Class$' >/dev/null 2>&1; then
      splash_seen=1
      import -window root "$WORK/splash.png"
      # 1280x720 screen, 200x120 picture: centred at (540, 300); its top rows are the picture's magenta.
      read -r r g b <<<"$(region_rgb "$WORK/splash.png" 560 310 160 40)"
      [ "$r" -ge 190 ] && [ "$g" -le 50 ] && [ "$b" -ge 110 ] && [ "$b" -le 130 ] && splash_drawn=1
    fi
    game=$(xdotool search --onlyvisible --name '^Mirelight$' 2>/dev/null | head -1)
    kill -CONT "$pid" 2>/dev/null
    [ -n "$game" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during start-up (see $WORK/splash.log)"
    sleep 0.01
  done
  [ -n "$game" ] || fail "no game window"
  [ $splash_seen = 1 ] || fail "the splash window never appeared"
  [ $splash_drawn = 1 ] || fail "the splash picture was never on screen, centred (last saw $r $g $b)"
  sleep 0.5
  xdotool search --onlyvisible --name '^Splash Screen Window Class$' >/dev/null 2>&1 &&
    fail "the splash is still shown beside the game window"
  stop_game
}

inside_xvfb() {
  trap 'stop_game' EXIT
  scenario_ok
  echo "setup_dialog.sh: OK run passed"
  scenario_cancel
  echo "setup_dialog.sh: Cancel run passed"
  scenario_splash
  echo "setup_dialog.sh: splash run passed"
}

if [ "${1:-}" = --inside ]; then
  GAME=$2 WORK=$3 FIXTURE=$4
  inside_xvfb
  exit 0
fi

game=${1:?usage: setup_dialog.sh path/to/mirelight}
[ -x "$game" ] || fail "no game at $game"
for tool in xvfb-run xdotool import convert timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
work=$(mktemp -d)
keep=0
trap '[ $keep = 1 ] || rm -rf "$work"' EXIT
# The dialog is the point: no non-interactive answers, and real X, not the
# offscreen driver the headless tests use.
unset KILN_NONINTERACTIVE SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
here=$(cd "$(dirname "$0")" && pwd)
if ! timeout 400 xvfb-run -a -s "-screen 0 1280x720x24" \
     bash "$here/setup_dialog.sh" --inside "$(realpath "$game")" "$work" "$here/../fixtures/splash.bmp"; then
  keep=1
  echo "setup_dialog.sh: screenshots and logs kept in $work" >&2
  exit 1
fi
echo "setup_dialog.sh: passed"
