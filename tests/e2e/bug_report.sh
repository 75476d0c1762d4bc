#!/usr/bin/env bash
# The crash handler and the bug report window as a player meets them, in the
# built game under its own X server, with a loopback stand-in of the web
# service's upload call:
#   1. The game faults (a real SIGSEGV, KILN_CRASH_AT_FRAME). A dump lands in
#      the user's Crash Dumps folder and reaches the service before the
#      question is asked; the question says it was uploaded. The player answers
#      Yes, types into the bug report window's fields and presses Submit: the
#      report (CRLF) is in Bug Reports with the typed text, the service has the
#      same bytes, and the game ends by its signal. LLDB opens the dump at the
#      faulting thread, stopped by SIGSEGV, with a backtrace into the game.
#   2. The console's `hardcrash` in a non-interactive run: std::terminate
#      becomes SIGABRT, a dump is written and uploaded, the question takes its
#      default (No) and the game ends by SIGABRT.
# The stand-in listens on a free port named in Config.ini, or on
# KILN_E2E_UPLOAD_PORT for a build whose web service port cannot be set.
# KILN_E2E_KEEP=<dir> keeps the screen captures there for a look.
# Usage: tests/e2e/bug_report.sh build/mirelight
set -uo pipefail
game=$(realpath "${1:?usage: $0 path/to/mirelight}")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x11.sh"
run_under_xvfb 600 "$0" "$@"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
unset KILN_NONINTERACTIVE
work=$(mktemp -d)
pid= server= wm= label=setup
cleanup() {
  [ -n "${KILN_E2E_KEEP:-}" ] && cp "$work"/*.png "$KILN_E2E_KEEP"/ 2>/dev/null
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "bug_report.sh: FAIL ($label): $*" >&2
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log" >&2; tail -15 "$log" >&2; }; done
  exit 1
}

openbox --sm-disable --config-file /dev/null >"$work/wm.log" 2>&1 &
wm=$!
python3 "$here/lib/upload_server.py" "$work/uploads" "${KILN_E2E_UPLOAD_PORT:-0}" >"$work/server.out" 2>"$work/server.log" &
server=$!
for _ in $(seq 1 50); do grep -q '^listening on' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/^listening on //p' "$work/server.out")
[ -n "$port" ] || fail "the upload stand-in did not start"

make_root() { # dir
  mkdir -p "$1/Mirelight/Config"
  printf 'ShowInitialSetup: false\r\n[Video]\r\nFullscreen: false\r\n[Network]\r\nWebServiceHost: 127.0.0.1\r\nWebServicePort: %s\r\n' \
    "$port" >"$1/Mirelight/Config/Config.ini"
}

# Waits up to $2 s for a viewable window named $1 whose size is (not) $3; prints its id.
# SDL's message box names itself only in the form xdotool's search misses, but
# it takes the focus: the focused window is looked at too.
wait_window() { # name seconds size [not]
  local deadline=$((SECONDS + $2)) id size focused
  while [ $SECONDS -lt $deadline ]; do
    focused=$(xdotool getwindowfocus 2>/dev/null)
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null) $focused; do
      [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]] || continue
      size=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')
      if [ "${4:-}" = not ]; then [ "$size" != "$3" ] && { echo "$id"; return 0; }
      else [ "$size" = "$3" ] && { echo "$id"; return 0; }; fi
    done
    sleep 0.2
  done
  return 1
}

wait_exit() { # seconds -> sets status
  local deadline=$((SECONDS + $1))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  kill -0 "$pid" 2>/dev/null && fail "the game is still running $1 s later"
  wait "$pid"
  status=$?
  pid=
}

click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.4; }

# Replaces a field's text: click into it, select all, type.
fill_field() { # x y text
  click_at "$1" "$2"
  xdotool key ctrl+a
  sleep 0.2
  xdotool type --delay 40 "$3"
  sleep 0.3
}

check_lldb() { # dump signal function
  command -v lldb >/dev/null || { echo "bug_report.sh: lldb is missing: the outside reader's check is skipped"; return 0; }
  timeout 180 lldb --batch --no-lldbinit --core "$1" "$game" -o 'thread list' -o 'bt' >"$work/lldb.txt" 2>&1
  grep -q "$2" "$work/lldb.txt" || fail "LLDB does not show the thread stopped by $2: $(head -30 "$work/lldb.txt")"
  grep -q "$3" "$work/lldb.txt" || fail "LLDB's backtrace does not reach $3: $(head -40 "$work/lldb.txt")"
}

scenario_crash_and_report() {
  label="fault and bug report"
  local root=$work/report box window dump report dx dy
  make_root "$root"
  KILN_USER_ROOT="$root" KILN_CRASH_AT_FRAME=30 "$game" >"$work/report.log" 2>&1 &
  pid=$!
  box=$(wait_window '^Bug Report$' 180 650x500 not) || fail "no question after the fault"
  dump=$(ls "$root/Mirelight/Crash Dumps/"*.dmp 2>/dev/null | head -1)
  [ -n "$dump" ] || fail "no dump in the user's Crash Dumps folder"
  case "$(basename "$dump")" in
    "Mirelight ("*") KILN Game Engine ("*") "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" "[0-9][0-9]-[0-9][0-9]-[0-9][0-9].dmp) ;;
    *) fail "the dump's name is not the description and the time: $(basename "$dump")" ;;
  esac
  # The upload was waited for before the question.
  cmp -s "$dump" "$work/uploads/kiln_crash_dumps/"*.dmp || fail "the service did not receive the dump before the question"
  xdotool windowfocus --sync "$box" 2>/dev/null
  sleep 0.3
  xdotool key Return
  window=$(wait_window '^Bug Report$' 60 650x500) || fail "no bug report window after Yes"
  # xdotool's geometry counts the window manager's frame twice; xwininfo's
  # absolute corner is the client area's.
  dx=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
  dy=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
  sleep 1
  # The window takes the mouse once it has the focus: the message box had it,
  # so a first click (on a label) gives it to the window, as a player's would.
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_at $((dx + 200)) $((dy + 14))
  fill_field $((dx + 100)) $((dy + 35)) "Ship stalls in the tube"
  fill_field $((dx + 100)) $((dy + 120)) "It stopped dead"
  import -window root "$work/report_typed.png"
  click_at $((dx + 538)) $((dy + 480))
  wait_exit 60
  [ "$status" = $((128 + 11)) ] || fail "the game ended with status $status, not by SIGSEGV"
  report=$(ls "$root/Mirelight/Bug Reports/"*.txt 2>/dev/null | head -1)
  [ -n "$report" ] || fail "no report in Bug Reports"
  grep -q $'Description of bug: Ship stalls in the tube\r$' "$report" || fail "the typed description is not in the report: $(cat -A "$report" | head -20)"
  grep -q $'^It stopped dead\r$' "$report" || fail "the typed observed results are not in the report"
  cmp -s "$report" "$work/uploads/kiln_bug_reports/"*.txt || fail "the service did not receive the report as saved"
  check_lldb "$dump" SIGSEGV CountFrameForRunSwitches
}

scenario_hardcrash() {
  label="hardcrash"
  local root=$work/hard wid dumps
  make_root "$root"
  KILN_NONINTERACTIVE=1 KILN_USER_ROOT="$root" "$game" >"$work/hard.log" 2>&1 &
  pid=$!
  wid=$(wait_game_window) || fail "no game window"
  sleep 2
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool keydown grave sleep 0.15 keyup grave
  sleep 1
  xdotool type --delay 60 "hardcrash"
  xdotool key Return
  wait_exit 90
  [ "$status" = $((128 + 6)) ] || fail "the game ended with status $status, not by SIGABRT"
  dumps=$(ls "$root/Mirelight/Crash Dumps/"*.dmp 2>/dev/null | wc -l)
  [ "$dumps" = 1 ] || fail "$dumps dumps in Crash Dumps, not one"
  grep -q "crash dump file has automatically been generated and uploaded" "$work/hard.log" ||
    fail "the question does not say the dump was uploaded"
  [ "$(ls "$work/uploads/kiln_crash_dumps/" | wc -l)" = 2 ] || fail "the second dump did not reach the service"
  check_lldb "$root/Mirelight/Crash Dumps/"*.dmp SIGABRT "KApplication::ExecuteCommand"
}

sleep 1
scenario_crash_and_report
echo "bug_report.sh: fault and bug report passed"
scenario_hardcrash
echo "bug_report.sh: hardcrash passed"
echo "bug_report.sh: passed"
