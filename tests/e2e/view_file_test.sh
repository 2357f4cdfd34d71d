#!/usr/bin/env bash
# The viewer in the real window: F3 on a file shows it (F4 its hex dump),
# Esc returns to the panels; and vk -v shows a file and ends with Esc.
set -euo pipefail
VK=$1
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

mkdir "$SCRATCH/files"
printf 'int main(void) {\n  return 0;  /* the viewed text */\n}\n' >"$SCRATCH/files/notes.c"

export VK_SCREEN_DUMP="$SCRATCH/screen.txt"
"$VK" -l "$SCRATCH/files" -r "$SCRATCH/files" 2>"$SCRATCH/stderr" &
VK_PID=$!
WID=$(find_window_of "$VK_PID")
[ -n "$WID" ] || { echo "vk shows no window" >&2; exit 1; }
wait_for_screen "$VK_SCREEN_DUMP" "3View"
wait_for_screen "$VK_SCREEN_DUMP" "notes.c"
xdotool windowfocus --sync "$WID" 2>/dev/null || true

# The cursor starts on "..": the file is the next entry.
xdotool key Down F3
wait_for_screen "$VK_SCREEN_DUMP" "View: $SCRATCH/files/notes.c"
wait_for_screen "$VK_SCREEN_DUMP" "/* the viewed text */"
wait_for_screen "$VK_SCREEN_DUMP" "7Search"
xdotool key F4
wait_for_screen "$VK_SCREEN_DUMP" "00000000 69 6E 74 20"
wait_for_screen "$VK_SCREEN_DUMP" "4ASCII"
xdotool key Escape
wait_for_screen "$VK_SCREEN_DUMP" "3View"
if grep -qF "View: " "$VK_SCREEN_DUMP"; then
  echo "the viewer is still on the screen" >&2
  cat "$VK_SCREEN_DUMP" >&2
  exit 1
fi

xdotool key F10
wait_for_screen "$VK_SCREEN_DUMP" "Are you sure you want to exit VK/L ?"
xdotool type y
status=0
wait_for_exit "$VK_PID" || status=$?
VK_PID=
[ "$status" -eq 0 ] || { echo "vk ended with status $status" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }

# vk -v: the viewer alone; Esc ends the program.
rm -f "$VK_SCREEN_DUMP"
"$VK" -v "$SCRATCH/files/notes.c" 2>"$SCRATCH/stderr" &
VK_PID=$!
WID=$(find_window_of "$VK_PID")
[ -n "$WID" ] || { echo "vk -v shows no window" >&2; exit 1; }
wait_for_screen "$VK_SCREEN_DUMP" "View: $SCRATCH/files/notes.c"
wait_for_screen "$VK_SCREEN_DUMP" "return 0;"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool key Escape
status=0
wait_for_exit "$VK_PID" || status=$?
VK_PID=
[ "$status" -eq 0 ] || { echo "vk -v ended with status $status" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
echo "ok"
