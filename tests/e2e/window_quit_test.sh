#!/usr/bin/env bash
# The real window: vk opens its window showing the panels, the command line
# and the key bar, titled with the active panel's directory; F10 asks whether
# to quit and y ends it with status 0.
set -euo pipefail
VK=$1
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

export VK_SCREEN_DUMP="$SCRATCH/screen.txt"
"$VK" -l "$SCRATCH" -r "$SCRATCH" 2>"$SCRATCH/stderr" &
VK_PID=$!

WID=$(find_window_of "$VK_PID")
[ -n "$WID" ] || { echo "vk shows no window" >&2; exit 1; }
wait_for_screen "$VK_SCREEN_DUMP" "10Quit"
wait_for_screen "$VK_SCREEN_DUMP" "$SCRATCH>"
wait_for_screen "$VK_SCREEN_DUMP" "UP-DIR"
wait_for_title "$WID" "$SCRATCH"
xdotool windowfocus --sync "$WID" 2>/dev/null || true

quit_vk y
wait_for_vk
[ "$VK_STATUS" -eq 0 ] || { echo "vk ended with status $VK_STATUS" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
[ -d "$HOME/.vkl" ] || { echo "~/.vkl was not created" >&2; exit 1; }
echo "ok"
