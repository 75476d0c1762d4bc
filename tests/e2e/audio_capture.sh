#!/usr/bin/env bash
# The game's music reaches the sound output at the level the volume settings
# give, and not at all with MusicVolume 0. SDL's disk driver captures the
# mixed output (raw S16 stereo at 44.1 kHz); three short runs of the game
# differ only in their Config.ini:
#   defaults (MasterVolume 0.7, MusicVolume 0.3), full volume (both 1), and
#   MusicVolume 0.
# The music starts with a game, so each run presses Enter through New Game and
# the three joke menus, as a player would; SoundVolume 0 keeps the menus'
# sound out of the capture. The music is the same from its first sample on in
# every run, so the ratio of the loudness of the first runs' music equals the
# ratio of their gains.
# A fourth run plays at the default volumes with sound effects on and fires
# as fast as a player can while steering: the mixer's master stage must keep
# every sample below full scale (no clipped samples), while the first runs
# show that music alone keeps its level.
# Usage: tests/e2e/audio_capture.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
. "$(dirname "$0")/lib/x11.sh"
run_under_xvfb 800 "$0" "$game"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "audio_capture: FAIL: $*" >&2
  exit 1
}

# Enter, held for a few frames as a finger does, then a pause for the menu's fade.
enter() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool keydown Return
  sleep 0.15
  xdotool keyup Return
  sleep 0.8
}

# fire <window>: about fifteen seconds of rapid fire (presses of Space a
# tenth of a second apart) while steering round the tube, in one xdotool
# command: a process per key is slower than the presses on a loaded machine.
fire() {
  local i args=()
  for i in $(seq 1 120); do
    [ $((i % 40)) -eq 1 ] && args+=(keydown Left)
    [ $((i % 40)) -eq 21 ] && args+=(keyup Left)
    args+=(keydown space sleep 0.05 keyup space sleep 0.07)
  done
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool "${args[@]}" keyup Left
}

# run <name> <config text> [frames] [action]: one run of the game, with the
# action (a function given the window) after the menus; its capture is
# $work/<name>.raw. With 0 frames the run has no frame limit and ends with
# SIGTERM after the action, as a person's kill would end it.
run() {
  local name=$1 config=$2 frames=${3:-1200} action=${4:-} root=$work/$1 pid wid=
  mkdir -p "$root/Mirelight/Config"
  printf '%b' "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n$config" \
    >"$root/Mirelight/Config/Config.ini"
  # The run ends after a count of frames. The title draws next to nothing
  # under its black fader, so a software rasteriser runs it at about a
  # hundred frames a second: the five seconds of Enters take some 500 frames,
  # and the rest are frames of play, seconds of music.
  KILN_USER_ROOT=$root KILN_NONINTERACTIVE=1 KILN_QUIT_AFTER_FRAMES=$frames LIBGL_ALWAYS_SOFTWARE=1 \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" \
    timeout 120 "$game" >"$work/$name.log" 2>&1 &
  pid=$!
  wid=$(wait_game_window)
  if [ -z "$wid" ]; then
    # What the game got to, for the one start in many that stalls here.
    kill -KILL "$pid"
    tail -20 "$work/$name.log" >&2
    fail "the game's window did not appear in the '$name' run"
  fi
  sleep 1
  # New Game, then an answer in each joke menu.
  for _ in 1 2 3 4; do enter "$wid"; done
  [ -n "$action" ] && "$action" "$wid"
  [ "$frames" -eq 0 ] && kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  [ $rc -eq 0 ] || { tail -20 "$work/$name.log" >&2; fail "the game exited with $rc in the '$name' run"; }
  [ -s "$work/$name.raw" ] || fail "the '$name' run wrote no capture"
}

# stats <file>: "<onset frame> <frames after onset> <largest sample>"
stats() {
  od -An -v -td2 -w4 "$1" | awk '
    { l = $1; r = $2; a = l < 0 ? -l : l; b = r < 0 ? -r : r
      if (a > peak) peak = a; if (b > peak) peak = b
      if (onset < 0 && (l != 0 || r != 0)) onset = n
      n++ }
    BEGIN { onset = -1; peak = 0; n = 0 }
    END { if (onset < 0) onset = n; print onset, n - onset, peak }'
}

# rms <file> <onset> <frames>: loudness of that many frames from the onset
rms() {
  od -An -v -td2 -w4 "$1" | awk -v from="$2" -v count="$3" '
    NR > from && NR <= from + count { s += $1 * $1 + $2 * $2; n += 2 }
    END { printf "%.3f\n", n ? sqrt(s / n) : 0 }'
}

audio='[Audio]\r\nSoundVolume: 0.000000\r\n'
run defaults "${audio}MasterVolume: 0.700000\r\nMusicVolume: 0.300000\r\n"
run full "${audio}MasterVolume: 1.000000\r\nMusicVolume: 1.000000\r\n"
run muted "${audio}MasterVolume: 1.000000\r\nMusicVolume: 0.000000\r\n"

read -r _ _ mutedPeak < <(stats "$work/muted.raw")
[ "$mutedPeak" -eq 0 ] || fail "MusicVolume 0 still sounds (largest sample $mutedPeak)"

read -r onsetD framesD _ < <(stats "$work/defaults.raw")
read -r onsetF framesF _ < <(stats "$work/full.raw")
frames=$(( framesD < framesF ? framesD : framesF ))
[ "$frames" -ge 11025 ] || fail "less than a quarter second of music was captured ($frames frames)"
rmsD=$(rms "$work/defaults.raw" "$onsetD" "$frames")
rmsF=$(rms "$work/full.raw" "$onsetF" "$frames")

# The settings' gain: volume v is trunc(-600 * log2(1 / v)) hundredths of a
# decibel, heard as 10^(cB / 2000).
verdict=$(awk -v d="$rmsD" -v f="$rmsF" 'BEGIN {
  v = 0.7 * 0.3; cb = int(-600 * log(1 / v) / log(2)); want = 10 ^ (cb / 2000)
  got = f > 0 ? d / f : 0
  printf "%s expected %.4f measured %.4f (loudness %s at defaults, %s at full)\n",
         (got > want * 0.95 && got < want * 1.05) ? "ok" : "bad", want, got, d, f }')
case $verdict in
  ok*) echo "audio_capture: ${verdict#ok }" ;;
  *) fail "music level ${verdict#bad }" ;;
esac
[ "${rmsF%.*}" -gt 500 ] || fail "the music is too quiet to be the music (loudness $rmsF at full volume)"
read -r _ _ peakF < <(stats "$work/full.raw")
echo "audio_capture: the music's largest sample at full volume is $peakF"

# clipped <file>: "<samples at full scale> <samples> <largest sample>"
clipped() {
  od -An -v -td2 -w2 "$1" | awk '
    { v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v; if ($1 >= 32767 || $1 <= -32767) n++; total++ }
    BEGIN { n = 0; total = 0; peak = 0 }
    END { print n, total, peak }'
}

# Rapid fire at the default volumes (MasterVolume 0.7, SoundVolume 0.7,
# MusicVolume 0.3): shots, hits, explosions and music at once.
run firing "[Audio]\r\nMasterVolume: 0.700000\r\nSoundVolume: 0.700000\r\nMusicVolume: 0.300000\r\n" 0 fire
read -r clips samples peak < <(clipped "$work/firing.raw")
echo "audio_capture: rapid fire: $clips clipped samples of $samples (largest sample $peak)"
[ "$peak" -gt 3000 ] || fail "the firing run is too quiet to have fired (largest sample $peak)"
[ "$clips" -eq 0 ] || fail "the mix clipped $clips samples during rapid fire"
exit 0
