#!/usr/bin/env bash
# Hosting and joining a network game as two people do it, on 127.0.0.1:
#   1. The shipped matchmaking server (kiln_matchmaking) starts on a free port;
#      two games start, each under its own X server and user folder, with the
#      ServerAddress and ServerPort settings naming that server.
#   2. Each opens the server browser with the console command "browser" (this
#      game's title screen does not offer it).
#   3. Game A chooses Host, types the name "Tiger7" and hosts; game B chooses
#      Refresh, sees the game listed, opens its details and joins: both sides
#      report the join in their logs.
#   4. B disconnects (confirmed with Yes): A reports that the player left.
#      B joins again, then A disconnects: B reports that the host ended the game.
#   5. Both games end normally on SIGTERM.
# Game A runs at a slow frame, where several keys can arrive in one frame.
# Usage: tests/e2e/lobby.sh build/mirelight
set -uo pipefail

game=${1:?usage: $0 path/to/mirelight}
if [ -z "${KILN_E2E_INNER:-}" ]; then
  exec timeout 600 env KILN_E2E_INNER=1 bash "$0" "$@"
fi
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

matchmaking=
for candidate in "$(dirname "$game")/tools/matchmaking/kiln_matchmaking" "$(dirname "$game")/tools/kiln_matchmaking" "$(dirname "$game")/kiln_matchmaking"; do
  [ -x "$candidate" ] && matchmaking=$candidate && break
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "lobby: FAIL: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 40 "$log" >&2; done
  [ -n "${KILN_E2E_KEEP:-}" ] && cp -r "$work" "$KILN_E2E_KEEP"
  exit 1
}
[ -n "$matchmaking" ] || fail "kiln_matchmaking is not built beside $game"

# wait_line <file> <text> [count] [seconds]: until the file holds the text count times.
wait_line() {
  local count=${3:-1} limit=${4:-30}
  for _ in $(seq 1 $((limit * 5))); do
    [ "$(grep -cF -- "$2" "$1" 2>/dev/null)" -ge "$count" ] && return 0
    sleep 0.2
  done
  fail "$(basename "$1") never showed '$2' ($count times)"
}

# The matchmaking server.
stdbuf -oL "$matchmaking" --port 0 >"$work/server.log" 2>&1 &
pids+=($!)
wait_line "$work/server.log" "listening on" 1 10
port=$(awk '/listening on/ {print $3; exit}' "$work/server.log")

# start_x <name>: an X server of its own; prints its display number.
start_x() {
  local fdfile="$work/$1.display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >"$work/$1-x.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 50); do
    [ -s "$fdfile" ] && { head -n1 "$fdfile"; return 0; }
    sleep 0.1
  done
  return 1
}

# start_game <name> <local port> [ms added to each frame]: the game on its own display; sets its
# display, window and pid variables (name_display, name_wid, name_pid).
start_game() {
  local name=$1 display root
  display=$(start_x "$name") || fail "no X server for $name"
  root="$work/$name"
  mkdir -p "$root/Mirelight/Config"
  printf "ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\nWidthWindowed: 800\r\nHeightWindowed: 600\r\n[Network]\r\nServerAddress: 127.0.0.1\r\nServerPort: %s\r\nLocalPort: %s\r\n" \
    "$port" "$2" >"$root/Mirelight/Config/Config.ini"
  DISPLAY=":$display" KILN_USER_ROOT="$root" KILN_SLOW_FRAME_MS="${3:-0}" stdbuf -oL "$game" >"$work/$name.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  local wid=
  for _ in $(seq 1 150); do
    for id in $(DISPLAY=":$display" xdotool search --name '^Mirelight$' 2>/dev/null); do
      DISPLAY=":$display" xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && wid=$id && break
    done
    [ -n "$wid" ] && break
    sleep 0.2
  done
  [ -n "$wid" ] || fail "the window of game $name did not appear"
  eval "${name}_display=:$display ${name}_wid=$wid ${name}_pid=$pid"
}

# key <name> <key>: a finger's tap on that game's window, then time for the
# menus' fades (0.25 s out, 0.25 s in).
key() {
  local display wid
  eval "display=\$${1}_display wid=\$${1}_wid"
  DISPLAY=$display xdotool windowfocus --sync "$wid" 2>/dev/null
  DISPLAY=$display xdotool keydown "$2" sleep 0.15 keyup "$2"
  sleep 0.8
}

# typed <name> <text>: typed at an ordinary typist's pace.
typed() {
  local display wid
  eval "display=\$${1}_display wid=\$${1}_wid"
  DISPLAY=$display xdotool windowfocus --sync "$wid" 2>/dev/null
  DISPLAY=$display xdotool type --delay 120 "$2"
  sleep 0.5
}

open_browser() {
  key "$1" grave
  typed "$1" browser
  key "$1" Return
  key "$1" grave
}

# Distinct local ports from a random base, so parallel runs do not meet.
base=$((20000 + RANDOM % 20000))
# A runs at a slow frame (about 15 a second): the name is typed into it.
start_game A "$base" 60
start_game B "$((base + 20))"
started=$(date +%s)
sleep 2

# A hosts "Tiger7".
open_browser A
key A Return                  # Host (selected when the browser opens)
typed A Tiger7
key A Return                  # Host (the host screen opens on it)
wait_line "$work/A.log" 'Lobby: hosting "Tiger7"'
wait_line "$work/server.log" '"Tiger7"'

# B lists it, once the request it made at start-up has run out (8 s).
open_browser B
while [ $(($(date +%s) - started)) -lt 10 ]; do sleep 0.5; done
key B Right                   # Refresh
key B Return
wait_line "$work/server.log" "listed 127.0.0.1:$((base + 20)) 1 for game 0"
sleep 3                       # the entry's reliable send (a second late) and its property

join() {
  key B Down                  # the first row
  key B Return                # details, Join selected
  key B Return                # Join
}
join
wait_line "$work/B.log" "Lobby: joined the game as player 0"
wait_line "$work/A.log" "Lobby: player 0 joined"

# disconnect <name> [key]: to Disconnect (Up from a row; the host's browser
# has it selected since the host screen closed), then Yes.
disconnect() {
  [ -n "${2:-}" ] && key "$1" "$2"
  key "$1" Return
  key "$1" Left               # Yes
  key "$1" Return
}
disconnect B Up
wait_line "$work/B.log" "Lobby: left the game"
wait_line "$work/A.log" "Lobby: player 0 left"

join
wait_line "$work/B.log" "Lobby: joined the game as player 0" 2
wait_line "$work/A.log" "Lobby: player 0 joined" 2
disconnect A
wait_line "$work/A.log" "Lobby: left the game"
wait_line "$work/B.log" "Lobby: the host ended the game"
wait_line "$work/server.log" 'left 127.0.0.1'

for name in A B; do
  eval "pid=\$${name}_pid"
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || fail "game $name exited with $rc after SIGTERM"
done
echo "lobby: ok"
