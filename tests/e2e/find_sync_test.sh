#!/usr/bin/env bash
# File find, the multi-file replace, Compare Directories and Synchronize in
# the real window: Alt+F7 finds files by name and text, Ctrl+R replaces the
# text in them, Alt+Shift+F7 shows the list again, Ctrl+K tags the
# differences and Ctrl+Shift+F9 makes the right tree follow the left one.
set -euo pipefail
VK=$1
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

mkdir -p "$SCRATCH/left/sub" "$SCRATCH/right"
printf 'one needle\n' >"$SCRATCH/left/a.txt"
printf 'needle and needle\n' >"$SCRATCH/left/sub/b.txt"
printf 'no\n' >"$SCRATCH/left/c.log"
printf 'older\n' >"$SCRATCH/right/a.txt"
touch -d '2020-01-01' "$SCRATCH/right/a.txt"

export VK_SCREEN_DUMP="$SCRATCH/screen.txt"
"$VK" -l "$SCRATCH/left" -r "$SCRATCH/right" 2>"$SCRATCH/stderr" &
VK_PID=$!
WID=$(find_window_of "$VK_PID")
[ -n "$WID" ] || { echo "vk shows no window" >&2; exit 1; }
wait_for_screen "$VK_SCREEN_DUMP" "c.log"
xdotool windowfocus --sync "$WID" 2>/dev/null || true

# Start at Root off (Alt+R), the text in Containing (Alt+T), Enter is Find.
xdotool key alt+F7
wait_for_screen "$VK_SCREEN_DUMP" " File Find "
xdotool key alt+r alt+t
xdotool type needle
xdotool key Return
wait_for_screen "$VK_SCREEN_DUMP" "Search Complete:  2 matches use 29 bytes"
wait_for_screen "$VK_SCREEN_DUMP" "$SCRATCH/left/sub/b.txt"

xdotool key ctrl+r
wait_for_screen "$VK_SCREEN_DUMP" "Replace with:"
xdotool type pin
xdotool key Return
wait_for_screen "$VK_SCREEN_DUMP" "Are you sure you want to replace"
xdotool key Return
wait_for_screen "$VK_SCREEN_DUMP" "Replaced 3 occurances in 2 files"
xdotool key Return Escape
wait_for_screen "$VK_SCREEN_DUMP" "1Help"
[ "$(cat "$SCRATCH/left/a.txt")" = "one pin" ] || { echo "a.txt: $(cat "$SCRATCH/left/a.txt")" >&2; exit 1; }
[ "$(cat "$SCRATCH/left/sub/b.txt")" = "pin and pin" ] || { echo "b.txt: $(cat "$SCRATCH/left/sub/b.txt")" >&2; exit 1; }

# The list outlives the dialog.
xdotool key alt+shift+F7
wait_for_screen "$VK_SCREEN_DUMP" "$SCRATCH/left/a.txt"
xdotool key Escape
wait_for_screen "$VK_SCREEN_DUMP" "1Help"

# Tag Newer and Tag Unmatched (the settings' defaults): a.txt and c.log.
xdotool key ctrl+k
wait_for_screen "$VK_SCREEN_DUMP" " Directory Compare "
xdotool key Return
wait_for_screen "$VK_SCREEN_DUMP" "11 bytes in 2 selected files"

xdotool key ctrl+shift+F9
wait_for_screen "$VK_SCREEN_DUMP" " Synchronize Directories "
xdotool key Return
wait_for_screen "$VK_SCREEN_DUMP" "Update: $SCRATCH/left/a.txt"
xdotool key Return
for _ in $(seq 150); do [ -f "$SCRATCH/right/sub/b.txt" ] && break; sleep 0.1; done
[ "$(cat "$SCRATCH/right/a.txt")" = "one pin" ] || { echo "right/a.txt not updated" >&2; exit 1; }
[ "$(cat "$SCRATCH/right/c.log")" = "no" ] || { echo "right/c.log not copied" >&2; exit 1; }
[ "$(cat "$SCRATCH/right/sub/b.txt")" = "pin and pin" ] || { echo "right/sub/b.txt not copied" >&2; exit 1; }

xdotool key F10
wait_for_screen "$VK_SCREEN_DUMP" "Are you sure you want to exit VK/L ?"
xdotool type y
status=0
wait_for_exit "$VK_PID" || status=$?
VK_PID=
[ "$status" -eq 0 ] || { echo "vk ended with status $status" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
echo "ok"
