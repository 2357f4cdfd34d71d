#!/usr/bin/env bash
# The installed vk, started as the desktop starts it (vk %f) on a folder
# whose name has blanks, quotes and a dollar sign: its window shows that
# folder in the active panel, carries the icon installed under its own
# prefix, and quits with F10, y.
set -euo pipefail
PREFIX=$1
. "$(dirname "$0")/../e2e/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

START="$SCRATCH/it's \$HOME \"x\""
mkdir -p "$START"
export VK_SCREEN_DUMP="$SCRATCH/screen.txt"
(cd / && exec "$PREFIX/bin/vk" "$START") 2>"$SCRATCH/stderr" &
VK_PID=$!

WID=$(find_window_of "$VK_PID")
[ -n "$WID" ] || { echo "the installed vk shows no window" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
wait_for_screen "$VK_SCREEN_DUMP" "10Quit"
# The prompt keeps the end of a long path.
wait_for_screen "$VK_SCREEN_DUMP" "/$(basename "$START")>"
wait_for_title "$WID" "$START"
# GTK puts the icons on the window in the order given: the 16x16 one first.
xprop -id "$WID" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (16 x 16)' ||
  { echo "the window has no 16x16 icon" >&2; xprop -id "$WID" _NET_WM_ICON | head -3 >&2; exit 1; }
xdotool windowfocus --sync "$WID" 2>/dev/null || true

quit_vk y
wait_for_vk
[ "$VK_STATUS" -eq 0 ] || { echo "the installed vk ended with status $VK_STATUS" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
echo "ok"
