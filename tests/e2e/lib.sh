# Helpers for end-to-end tests that drive the real window under X.
# Sourced by the test scripts; they run with `set -euo pipefail`.

# ensure_display: starts a private Xvfb when no display is set; stopped at
# exit by cleanup.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/display.sh"

# A scratch directory and HOME, removed at exit.
make_scratch() {
  SCRATCH=$(mktemp -d)
  export HOME="$SCRATCH/home"
  mkdir -p "$HOME"
}

cleanup() {
  [ -n "${VK_PID:-}" ] && kill "$VK_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${SCRATCH:-}" ] && rm -rf "$SCRATCH"
  return 0
}

# wait_for_screen <dump file> <text> [seconds]: waits until the screen dump
# holds the text.
wait_for_screen() {
  local file=$1 text=$2 seconds=${3:-15} i
  for i in $(seq $((seconds * 10))); do
    [ -f "$file" ] && grep -qF -- "$text" "$file" && return 0
    sleep 0.1
  done
  echo "screen never showed: $text" >&2
  [ -f "$file" ] && cat "$file" >&2
  return 1
}

# find_window_of <pid>: prints the id of the process's visible window.
find_window_of() {
  timeout 15 xdotool search --sync --onlyvisible --pid "$1" | head -1
}

# wait_for_title <window> <text> [seconds]: waits until the title is text.
wait_for_title() {
  local window=$1 text=$2 seconds=${3:-15} i
  for i in $(seq $((seconds * 10))); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$text" ] && return 0
    sleep 0.1
  done
  echo "window title never became: $text (it is: $(xdotool getwindowname "$window" 2>/dev/null))" >&2
  return 1
}

# find_window <name regex>: prints the id of the visible window.
find_window() {
  timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -1
}

# wait_for_exit <pid> [seconds]: waits for the process and prints its status.
wait_for_exit() {
  local pid=$1 seconds=${2:-15} i
  for i in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "process $pid did not end" >&2
    return 1
  fi
  wait "$pid"
}

# wait_for_vk [seconds]: waits for the vk started as VK_PID and puts its
# exit status in VK_STATUS.
wait_for_vk() {
  VK_STATUS=0
  wait_for_exit "$VK_PID" "${1:-30}" || VK_STATUS=$?
  VK_PID=
}

# press_in <window name regex> <key>: focuses the window, presses the key.
press_in() {
  local window
  window=$(find_window "$1")
  [ -n "$window" ] || { echo "no window named $1" >&2; return 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$2"
}

# quit_vk <key>: F10, then the key once the quit question shows (the
# focused window is the one that gets them).
quit_vk() {
  xdotool key F10
  wait_for_screen "$VK_SCREEN_DUMP" "Are you sure you want to exit VK/L ?"
  xdotool key "$1"
}

# start_vk <vk> <arguments...>: starts vk in the background with its
# standard error in $SCRATCH/stderr; sets VK_PID and WID (its window).
start_vk() {
  "$@" 2>"$SCRATCH/stderr" &
  VK_PID=$!
  WID=$(find_window_of "$VK_PID")
  [ -n "$WID" ] || { echo "$* shows no window" >&2; return 1; }
}

# expect_vk_ends_well [what]: waits for the vk started as VK_PID and fails
# unless it ended with status 0.
expect_vk_ends_well() {
  wait_for_vk
  [ "$VK_STATUS" -eq 0 ] || { echo "${1:-vk} ended with status $VK_STATUS" >&2; cat "$SCRATCH/stderr" >&2; return 1; }
}
