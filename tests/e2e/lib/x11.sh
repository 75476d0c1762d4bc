# Shared by the end-to-end scripts (sourced, never run by itself; test.sh runs
# only tests/e2e/*.sh): each script runs the built game under an X server of
# its own and finds the game's window there.

# run_under_xvfb <seconds> <script> <args...>: unless already inside, runs the
# script again under its own Xvfb screen (1280x720, black), bounded in time,
# and does not return. Inside, it leaves the real X driver to SDL: not the
# headless one the test suite exports.
run_under_xvfb() {
  local limit=$1
  shift
  if [ -z "${KILN_E2E_INNER:-}" ]; then
    exec timeout "$limit" xvfb-run -a -s '-screen 0 1280x720x24 -br' env KILN_E2E_INNER=1 bash "$@"
  fi
  unset SDL_VIDEODRIVER
}

# wait_game_window: waits up to 30 s for the game's window to be viewable and
# prints its id; prints nothing when it never is, and then tells on stderr
# what the X server had instead (one start in many has ended here while the
# game itself ran its frames and quit normally).
# Every window of that name is looked at: the first one listed may be one
# that is never shown (a splash on its way out, a helper window of SDL's).
wait_game_window() {
  local id ids errors
  errors=$(mktemp)
  for _ in $(seq 1 150); do
    ids=$(xdotool search --name '^Mirelight$' 2>"$errors")
    for id in $ids; do
      xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { rm -f "$errors"; echo "$id"; return 0; }
    done
    sleep 0.2
  done
  {
    echo "no viewable window named Mirelight; the last search gave '${ids}' $(cat "$errors")"
    for id in $ids; do xwininfo -id "$id" 2>&1 | grep -E 'Window id|Map State'; done
    echo "top-level windows:"
    xwininfo -root -children 2>&1 | tail -n +5
  } >&2
  rm -f "$errors"
  return 1
}
