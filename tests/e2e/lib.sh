# Helpers for end-to-end tests that drive the real window under X.
# Sourced by the test scripts; they run with `set -euo pipefail`.

# Starts a private Xvfb when no display is set; stopped at exit.
ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    E2E_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  done
  echo "cannot start Xvfb" >&2
  return 1
}

# A scratch directory and HOME, removed at exit.
make_scratch() {
  SCRATCH=$(mktemp -d)
  export HOME="$SCRATCH/home"
  mkdir -p "$HOME"
}

cleanup() {
  [ -n "${VK_PID:-}" ] && kill "$VK_PID" 2>/dev/null || true
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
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
