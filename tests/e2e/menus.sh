#!/usr/bin/env bash
# The menus as a person uses them, in the built game under its own X server:
#   1. The title menu appears over the dimmed scene with its first item lit;
#      Down moves the light to the next item (both read from screenshots).
#   2. Arrow keys and Enter go through Options: the video menu turns vertical
#      sync off and the audio menu lowers the master volume to 60 %, each
#      confirmed with Yes; the bindings screen, after a 40 px mouse nudge it
#      must ignore, takes F for Gameplay.Fire.
#   3. After the game ends, Config.ini holds VSync false and MasterVolume 0.6
#      and ControlBindings.bnd binds F to Fire; a second run keeps all three.
#   4. Every text is readable at 1280x720 (fullscreen) and at 800x600 (a
#      window): the joke questions, About and the bindings prompt break their
#      lines, each menu opens with what Enter takes lit, the bindings list is
#      drawn inside the window at a readable size (all checked on the window's
#      own picture: each text's ink lies inside the window, clear of its edges).
#   5. Yes and Escape pressed in one frame on "Quit to title?" leave the title
#      menu open and answering the keys.
# Usage: tests/e2e/menus.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 600 "$0" "$@"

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

# The control groups menu's Back button, bottom left of the menu space: its
# text is there while that menu shows and gone while the bindings prompt
# shows (read from the window's own picture, so at any window size).
back_button_shown() {
  window_shot
  [ "$(ink 90 40 670 130 55)" != none ]
}
# Opening the controls menus lists the input devices again, which can hold
# the game still for seconds on a loaded machine: keys pressed meanwhile are
# lost, so the script waits for what it needs to see (up to 20 s).
wait_back_button() { # 1 = shown, 0 = gone; [seconds, 20 by default, then 'try' not to fail]
  for _ in $(seq 1 $((${2:-20} * 4))); do
    if back_button_shown; then [ "$1" = 1 ] && return 0; else [ "$1" = 0 ] && return 0; fi
    sleep 0.25
  done
  [ "${3:-}" = try ] && return 1
  fail "the control groups menu's Back button did not $([ "$1" = 1 ] && echo appear || echo go)"
}
# Enter on Bindings in the controls menu, which lists the devices when it
# opens: a press during that listing is lost, so an Enter that opened nothing
# in 12 s is pressed again (a late menu would show well within that time).
open_bindings() {
  sleep 2
  for _ in 1 2; do
    enter
    wait_back_button 1 12 try && return 0
  done
  enter
  wait_back_button 1
}

# Picture of the game's window alone, whatever its place on the screen.
window_shot() {
  import -window "$wid" "$shot" 2>/dev/null || import -window root "$shot" || fail "cannot capture the window"
  read -r shot_w shot_h <<<"$(identify -format '%w %h' "$shot")"
}

# Where a menu-space point (1024 x 768, letterboxed to the game's fixed
# 2.3913:1 picture and centred) lands in the window: prints x y.
menu_to_window() { # mx my
  awk -v W="$shot_w" -v H="$shot_h" -v mx="$1" -v my="$2" 'BEGIN {
    vh = H; if (W / H < 2.3913043) vh = int(W / 2.3913043 + 0.5); s = vh / 768;
    printf "%d %d\n", (W - 1024 * s) / 2 + mx * s, (H - vh) / 2 + my * s }'
}

# The ink brighter than $1 (grey 0..255) in a menu-space rectangle of the last
# window picture: "left top right bottom bands tallest" in window pixels,
# bands being the runs of rows holding ink (lines of text), tallest the
# highest run; "none" when there is no ink.
ink() { # threshold mx my mw mh
  local x0 y0 x1 y1
  read -r x0 y0 <<<"$(menu_to_window "$2" "$3")"
  read -r x1 y1 <<<"$(menu_to_window "$(($2 + $4))" "$(($3 + $5))")"
  [ "$x0" -lt 0 ] && x0=0
  [ "$y0" -lt 0 ] && y0=0
  [ "$x1" -gt "$shot_w" ] && x1=$shot_w
  [ "$y1" -gt "$shot_h" ] && y1=$shot_h
  convert "$shot" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -colorspace gray -depth 8 -compress none pgm:- |
    perl -e 'local $/; my @v = split /\s+/, <STDIN>; shift @v while $v[0] !~ /^\d/;
      my ($w, $h) = (shift @v, shift @v); shift @v; my ($t, $ox, $oy) = @ARGV;
      my ($l, $tp, $r, $b) = (1e9, 1e9, -1, -1); my ($bands, $run, $tallest) = (0, 0, 0);
      for my $y (0 .. $h - 1) { my $hit = 0;
        for my $x (0 .. $w - 1) { next unless $v[$y * $w + $x] > $t; $hit = 1;
          $l = $x if $x < $l; $r = $x if $x > $r; }
        if ($hit) { $tp = $y if $y < $tp; $b = $y; $bands++ unless $run; $run++;
                    $tallest = $run if $run > $tallest } else { $run = 0 } }
      if ($r < 0) { print "none\n" } else { printf "%d %d %d %d %d %d\n", $l + $ox, $tp + $oy, $r + $ox, $b + $oy, $bands, $tallest }' \
      "$1" "$x0" "$y0"
}

# The ink of a text lies inside the window, at least 3 pixels from each edge.
inside_window() { # what "left top right bottom ..."
  local l t r b
  read -r l t r b _ <<<"$2"
  [ "$l" != none ] || fail "$1: no text at ${shot_w}x$shot_h"
  [ "$l" -ge 3 ] && [ "$t" -ge 3 ] && [ "$r" -le $((shot_w - 4)) ] && [ "$b" -le $((shot_h - 4)) ] ||
    fail "$1: text at $l,$t..$r,$b is cut by the ${shot_w}x$shot_h window's edge"
}

# Bands of ink: the lines of a text.
lines_of() { echo "$1" | awk '{print $5}'; }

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
open_bindings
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
# A hand on the mouse nudges it while the prompt waits: no binding, the
# prompt stays open for the key.
xdotool mousemove_relative -- 40 0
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

# --- Runs 3 and 4: readable texts at two sizes ------------------------------
readable_texts() { # label
  local at=$1 question about rows prompt lit r tallest
  # Title, on New Game: the first joke menu.
  enter
  window_shot
  question=$(ink 120 40 100 944 180)
  inside_window "$at: the first joke question" "$question"
  [ "$(lines_of "$question")" -ge 2 ] || fail "$at: the first joke question is not on two lines ($question)"
  lit=$(ink 200 40 290 944 60)
  [ "$lit" != none ] || fail "$at: the first joke menu opened with its first answer unlit"
  [ "$(ink 200 40 350 944 260)" = none ] || fail "$at: another answer of the first joke menu is lit"
  # Enter takes what is lit: the second question.
  enter
  window_shot
  question=$(ink 120 40 100 944 180)
  inside_window "$at: the second joke question" "$question"
  [ "$(lines_of "$question")" -ge 2 ] || fail "$at: the second joke question is not on two lines ($question)"
  back
  back
  # Title: Options, then About (the fifth).
  press Down 0.4
  enter
  for _ in 1 2 3 4; do press Down 0.3; done
  enter
  window_shot
  about=$(ink 120 40 100 944 130)
  inside_window "$at: About" "$about"
  [ "$(lines_of "$about")" -ge 2 ] || fail "$at: About's text is not on two lines ($about)"
  [ "$(ink 200 40 540 944 80)" != none ] || fail "$at: About opened without Back lit"
  [ "$(ink 200 40 100 944 200)" = none ] || fail "$at: About has something else lit"
  enter
  # Options, on About: up to Controls, then Bindings.
  press Up 0.3
  enter
  open_bindings
  window_shot
  rows=$(ink 90 260 120 764 560)
  inside_window "$at: the bindings list" "$rows"
  read -r _ _ r _ _ tallest <<<"$rows"
  echo "menus: $at: bindings list ink $rows (right edge $r of ${shot_w}, tallest line $tallest px)"
  [ "$tallest" -ge "$2" ] || fail "$at: the bindings list's letters are $tallest px high (under $2)"
  # Down to Gameplay, right to its first control, down to Fire: the prompt.
  press Down
  press Right
  for _ in 1 2 3 4; do press Down; done
  enter
  wait_back_button 0
  sleep 0.5
  window_shot
  prompt=$(ink 120 0 100 1024 200)
  inside_window "$at: the bindings prompt" "$prompt"
  [ "$(lines_of "$prompt")" -ge 2 ] || fail "$at: the bindings prompt is not on two lines ($prompt)"
  press Escape 0.8
  wait_back_button 1
  back
  back
  back
}

# Pause, Quit to title, Yes: Return and Escape in the same frame.
yes_and_escape_at_once() {
  # Title, on Options: up to New Game; the joke menus, each answered with
  # Enter, start a game.
  press Up 0.4
  enter
  enter
  enter
  enter
  sleep 1
  press Escape 0.8
  # Pause: Resume, Options, Title.
  press Down
  press Down
  enter
  # The question preselects No; Yes is to its left.
  press Left
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool keydown Return keydown Escape
  sleep 0.3
  xdotool keyup Return keyup Escape
  sleep 1.5
  lit=$(bright_rows 190)
  [ -n "$lit" ] || fail "no menu after Yes and Escape in one frame"
  press Down 0.4
  lit2=$(bright_rows 190)
  [ -n "$lit2" ] && [ "$(first_row "$lit2")" != "$(first_row "$lit")" ] ||
    fail "after Yes and Escape in one frame no menu answers Down (the game runs with no menu)"
}

rm -f "$config" "$bindings"
printf 'ShowInitialSetup: false\r\n[Video]\r\nFullscreen: true\r\nWidthFullscreen: 1280\r\nHeightFullscreen: 720\r\n' >"$config"
start_game
readable_texts 1280x720 12
yes_and_escape_at_once
stop_game

rm -f "$config" "$bindings"
printf 'ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 800\r\nHeightWindowed: 600\r\n' >"$config"
start_game
readable_texts 800x600 7
stop_game

echo "menus: ok"
