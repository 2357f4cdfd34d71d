#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Without a display it
# starts a private Xvfb for the window tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/packages.sh
scripts/build.sh

. scripts/display.sh
XVFB_PID=
trap '[ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true' EXIT
ensure_display

cd build
ctest --output-on-failure -j2 "$@"
