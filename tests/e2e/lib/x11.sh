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

# A tap as a finger gives it: held long enough to be seen by a frame (a key
# pressed and let go between two polls is never seen) and well short of the
# menu controls' first repeat at 0.35 s, which a slow frame can stretch a hold
# into; then time for the menus' 0.25 s fades.
# Uses the caller's $wid (the game's window) and $root (its folder).
press() {
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool keydown "$1"
  sleep "${3:-0.12}"
  xdotool keyup "$1"
  sleep "${2:-0.25}"
  # With KILN_E2E_KEEP set, every step leaves its picture for a failure's reader.
  if [ -n "${KILN_E2E_KEEP:-}" ]; then
    steps=$((${steps:-0} + 1))
    import -window root "$root/step_$(printf %02d "$steps")_$1.png"
  fi
}
# Enter and Escape change menus: a fade out and a fade in. They act once per
# press however long they are held, so they are held longer, for frames that
# a loaded machine makes slow.
enter() { press Return 0.8 0.3; }
back() { press Escape 0.8 0.3; }
