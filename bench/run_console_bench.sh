#!/usr/bin/env bash
# Prints both console figures: the headless write and the window render
# (under a private Xvfb when no display is set).
set -euo pipefail
BUILD=${1:-$(dirname "$0")/../build}
"$BUILD/bench/console_bench"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/bench/window_render_bench"
fi
exec "$BUILD/bench/window_render_bench"
