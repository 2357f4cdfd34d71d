#!/usr/bin/env bash
# Panel keys in the real window: F1 shows the panel screen's help, a click
# on a menu title leaves the menu open, Ctrl+Shift+keypad 3 stores the
# directory and Ctrl+keypad 3 goes back to it, Ctrl+W hands the directory
# to xdg-open, Ctrl+I shows the file's information.
set -euo pipefail
VK=$1
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

mkdir "$SCRATCH/files" "$SCRATCH/bin"
printf 'text\n' >"$SCRATCH/files/notes.txt"
# A stand-in for the desktop's opener: it writes what it was given.
cat >"$SCRATCH/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s' "\$1" >"$SCRATCH/opened.tmp" && mv "$SCRATCH/opened.tmp" "$SCRATCH/opened"
SCRIPT
chmod +x "$SCRATCH/bin/xdg-open"
export PATH="$SCRATCH/bin:$PATH"

export VK_SCREEN_DUMP="$SCRATCH/screen.txt"
"$VK" -l "$SCRATCH/files" -r "$SCRATCH/files" 2>"$SCRATCH/stderr" &
VK_PID=$!
WID=$(find_window_of "$VK_PID")
[ -n "$WID" ] || { echo "vk shows no window" >&2; exit 1; }
wait_for_screen "$VK_SCREEN_DUMP" "notes.txt"
xdotool windowfocus --sync "$WID" 2>/dev/null || true

xdotool key F1
wait_for_screen "$VK_SCREEN_DUMP" " Help: Panels "
xdotool key Escape
wait_for_screen "$VK_SCREEN_DUMP" "1Help"

# A click on the title "Left" (cell 3 of the top row) opens its menu, which
# stays open after the release.
eval "$(xdotool getwindowgeometry --shell "$WID")"
xdotool mousemove --window "$WID" $((WIDTH * 3 / 80 + 2)) $((HEIGHT / 50)) click 1
wait_for_screen "$VK_SCREEN_DUMP" "Brief       AlSh-F1"
sleep 0.5
grep -qF "Brief       AlSh-F1" "$VK_SCREEN_DUMP" || { echo "the menu closed on the release" >&2; exit 1; }
xdotool key Escape Escape
wait_for_screen "$VK_SCREEN_DUMP" "1Help"

# Stored path 3, the root, then back through the keypad.
xdotool key ctrl+shift+KP_Next
xdotool key ctrl+backslash
wait_for_screen "$VK_SCREEN_DUMP" "/>"
xdotool key ctrl+KP_Next
wait_for_screen "$VK_SCREEN_DUMP" "$SCRATCH/files>"

xdotool key ctrl+w
for _ in $(seq 100); do [ -f "$SCRATCH/opened" ] && break; sleep 0.1; done
[ "$(cat "$SCRATCH/opened" 2>/dev/null)" = "$SCRATCH/files" ] || { echo "xdg-open was not given the directory" >&2; exit 1; }

xdotool key Down ctrl+i
wait_for_screen "$VK_SCREEN_DUMP" "Regular file"
xdotool key Escape

quit_vk y
wait_for_vk
[ "$VK_STATUS" -eq 0 ] || { echo "vk ended with status $VK_STATUS" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
echo "ok"
