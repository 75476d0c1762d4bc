#!/usr/bin/env bash
# The menus as a person uses them, in the built game under its own X server:
#   1. The title menu appears over the dimmed scene with its first item lit;
#      Down moves the light to the next item (both read from screenshots).
#   2. Arrow keys and Enter go through Options: the video menu turns vertical
#      sync off and the audio menu lowers the master volume to 60 %, each
#      confirmed with Yes; the bindings screen takes F for Gameplay.Fire.
#   3. After the game ends, Config.ini holds VSync false and MasterVolume 0.6
#      and ControlBindings.bnd binds F to Fire; a second run keeps all three.
# Usage: tests/e2e/menus.sh build/mirelight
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
  echo "menus: FAIL: $*" >&2
  [ -n "${KILN_E2E_KEEP:-}" ] && cp -r "$root" "$KILN_E2E_KEEP"
  exit 1
}

openbox --sm-disable --config-file /dev/null >"$root/wm.log" 2>&1 &
wm=$!
sleep 1

config="$root/Mirelight/Config/Config.ini"
bindings="$root/Mirelight/Config/ControlBindings.bnd"
shot="$root/screen.png"
mkdir -p "$(dirname "$config")"
# Fullscreen over the 1280x720 screen: the 1024x768 menu space is scaled by
# 0.9375 into the middle 960 columns, so menu x 512 is screen x 640.
printf 'ShowInitialSetup: false\r\n[Video]\r\nFullscreen: true\r\nWidthFullscreen: 1280\r\nHeightFullscreen: 720\r\nVSync: true\r\n[Audio]\r\nMasterVolume: 0.7\r\n' >"$config"

start_game() {
  KILN_USER_ROOT="$root" "$game" >"$root/game.log" 2>&1 &
  pid=$!
  wid=$(wait_game_window)
  [ -n "$wid" ] || fail "the game's window did not appear"
  sleep 1.5
  xdotool windowfocus --sync "$wid" || fail "cannot focus the game's window"
}

stop_game() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || { cat "$root/game.log" >&2; fail "the game exited with $rc after SIGTERM"; }
}

# A tap as a finger gives it: held long enough to be seen by a frame (a key
# pressed and let go between two polls is never seen) and well short of the
# menu controls' first repeat at 0.35 s, which a slow frame can stretch a hold
# into; then time for the menus' 0.25 s fades.
press() {
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool keydown "$1"
  sleep 0.12
  xdotool keyup "$1"
  sleep "${2:-0.25}"
  # With KILN_E2E_KEEP set, every step leaves its picture for a failure's reader.
  if [ -n "${KILN_E2E_KEEP:-}" ]; then
    steps=$((${steps:-0} + 1))
    import -window root "$root/step_$(printf %02d "$steps")_$1.png"
  fi
}
# Enter and Escape change menus: a fade out and a fade in.
enter() { press Return 0.8; }
back() { press Escape 0.8; }

# Rows (screen y) of the middle column x 540..740, y 380..720, that hold a
# pixel brighter than $1 (0..255): the lit text of the selected item is white,
# the other items grey, the scene behind them dimmed.
bright_rows() {
  import -window root "$shot" || fail "cannot capture the screen"
  convert "$shot" -crop 200x340+540+380 +repage -colorspace gray -depth 8 -compress none pgm:- |
    perl -e 'local $/; my @v = split /\s+/, <STDIN>; shift @v while $v[0] !~ /^\d/; shift @v;
             my ($w, $h) = (shift @v, shift @v); shift @v; my @rows;
             for my $y (0 .. $h - 1) { for my $x (0 .. $w - 1) {
               if ($v[$y * $w + $x] > '"$1"') { push @rows, $y + 380; last } } }
             print "@rows\n";'
}

# Mean grey 0..255 of a rectangle of the last capture.
mean() { convert "$shot" -crop "$3x$4+$1+$2" +repage -colorspace gray -format '%[fx:round(255*mean)]' info:; }

first_row() { echo "$1" | awk '{print $1}'; }

# The control groups menu's Back button, bottom left of the menu space (the
# game's fixed aspect ratio letterboxes the picture to 1280x535): its text is
# there while that menu shows and gone while the bindings prompt shows.
back_button_shown() {
  import -window root "$shot" || fail "cannot capture the screen"
  [ "$(convert "$shot" -crop 100x40+300+560 +repage -colorspace gray -format '%[fx:round(255*maxima)]' info:)" -gt 90 ]
}
# Opening the controls menus lists the input devices again, which can hold
# the game still for seconds on a loaded machine: keys pressed meanwhile are
# lost, so the script waits for what it needs to see (up to 20 s).
wait_back_button() { # 1 = shown, 0 = gone
  for _ in $(seq 1 80); do
    if back_button_shown; then [ "$1" = 1 ] && return 0; else [ "$1" = 0 ] && return 0; fi
    sleep 0.25
  done
  fail "the control groups menu's Back button did not $([ "$1" = 1 ] && echo appear || echo go)"
}

# --- Run 1 -----------------------------------------------------------------
start_game
lit=$(bright_rows 190)
[ -n "$lit" ] || fail "no lit menu item in the middle of the screen (title menu missing)"
grey=$(bright_rows 100)
[ "$(echo "$grey" | wc -w)" -gt "$(echo "$lit" | wc -w)" ] || fail "no unlit items below the lit one"
# The scene behind the menu is dimmed by the backdrop: the pillarbox bars
# beside the menu space show the same dimmed scene as the top corner.
top=$(mean 10 10 100 40)
[ "$top" -lt 150 ] || fail "the scene behind the title menu is not dimmed (mean $top)"
first_lit=$(first_row "$lit")

press Down 0.4
lit2=$(bright_rows 190)
[ -n "$lit2" ] || fail "no lit item after Down"
second_lit=$(first_row "$lit2")
[ "$second_lit" -gt "$first_lit" ] || fail "Down did not move the light down ($first_lit -> $second_lit)"

# Title: Options (selected by the Down above).
enter
# Options: Game, Video, Audio, Controls, About, Back. Video.
press Down
enter
# Video: Back is selected; up to VSync (Tate, then VSync), turn it off.
press Up
press Up
press Right
back
# The confirmation preselects Cancel; Yes is two to the left.
press Left
press Left
enter
# Options again, on Video. Audio: Back is selected; up to the master volume.
press Down
enter
press Up
press Up
press Up
press Left
press Left
back
press Left
press Left
enter
# Options, on Audio. Controls, then Bindings (the control groups).
press Down
enter
sleep 2
enter
wait_back_button 1
# Back is selected: down to the first group (Gameplay), right to its first
# control, down to Fire, the fifth.
press Down
press Right
press Down
press Down
press Down
press Down
enter
wait_back_button 0
sleep 0.5
press f 0.8
wait_back_button 1
# Out to the title again.
back
back
back
stop_game

[ -s "$config" ] || fail "no Config.ini after the first run"
grep -q '^VSync: false' "$config" || { cat "$config" >&2; fail "VSync is not off in Config.ini"; }
grep -q '^MasterVolume: 0.6' "$config" || { cat "$config" >&2; fail "MasterVolume is not 0.6 in Config.ini"; }
# Fire's record: its name, then (device keyboard 1, kind button 1, code F 33).
fire_bound() { perl -0777 -ne 'exit(/Fire\0.*?\x01\0\0\0\x01\0\0\0\x21\0\0\0/s ? 0 : 1)' "$bindings"; }
fire_bound || fail "ControlBindings.bnd does not bind F to Fire"

# --- Run 2: the choices survive a restart ----------------------------------
start_game
lit=$(bright_rows 190)
[ -n "$lit" ] || fail "the title menu is missing on the second run"
stop_game
grep -q '^VSync: false' "$config" || fail "VSync did not stay off"
grep -q '^MasterVolume: 0.6' "$config" || fail "MasterVolume did not stay 0.6"
fire_bound || fail "the F binding of Fire did not survive a restart"

echo "menus: ok"
