#!/usr/bin/env bash
# The editor in the real window: F4 on a file opens it, typed text goes in,
# F2 saves it, Esc returns to the panels, and the file on the disk holds the
# new text; vk -e edits a file alone and ends with Shift+F10.
set -euo pipefail
VK=$1
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

mkdir "$SCRATCH/files"
printf 'first line\r\nsecond line\r\n' >"$SCRATCH/files/notes.txt"

export VK_SCREEN_DUMP="$SCRATCH/screen.txt"
start_vk "$VK" -l "$SCRATCH/files" -r "$SCRATCH/files"
wait_for_screen "$VK_SCREEN_DUMP" "4Edit"
wait_for_screen "$VK_SCREEN_DUMP" "notes.txt"
xdotool windowfocus --sync "$WID" 2>/dev/null || true

# The cursor starts on "..": the file is the next entry.
xdotool key Down F4
wait_for_screen "$VK_SCREEN_DUMP" "Edit: /"
wait_for_screen "$VK_SCREEN_DUMP" "/notes.txt "
wait_for_screen "$VK_SCREEN_DUMP" "second line"
wait_for_screen "$VK_SCREEN_DUMP" "8Rplace"
xdotool type --delay 20 "Typed "
wait_for_screen "$VK_SCREEN_DUMP" "Typed first line"
wait_for_screen "$VK_SCREEN_DUMP" "*  Line 1     Col 7"
xdotool key F2
wait_for_screen "$VK_SCREEN_DUMP" "    Line 1     Col 7"
xdotool key Escape
wait_for_screen "$VK_SCREEN_DUMP" "4Edit"
if grep -qF "Edit: " "$VK_SCREEN_DUMP"; then
  echo "the editor is still on the screen" >&2
  cat "$VK_SCREEN_DUMP" >&2
  exit 1
fi
expected=$(printf 'Typed first line\r\nsecond line\r\n' | od -c)
actual=$(od -c <"$SCRATCH/files/notes.txt")
[ "$actual" = "$expected" ] || { echo "the saved file is wrong:" >&2; echo "$actual" >&2; exit 1; }
# Saved through a temporary file that took the old one's place: none is left.
[ "$(ls -A "$SCRATCH/files")" = "notes.txt" ] || { echo "left behind: $(ls -A "$SCRATCH/files")" >&2; exit 1; }

quit_vk y
expect_vk_ends_well vk

# vk -e: the editor alone on a new file; Shift+F10 saves and ends the program.
rm -f "$VK_SCREEN_DUMP"
start_vk "$VK" -e "$SCRATCH/files/new file.txt"
wait_for_screen "$VK_SCREEN_DUMP" "File does not exist, Create?"
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool type y
wait_for_screen "$VK_SCREEN_DUMP" "/new file.txt "
xdotool type --delay 20 "hello"
wait_for_screen "$VK_SCREEN_DUMP" "*  Line 1     Col 6"
xdotool key shift+F10
expect_vk_ends_well "vk -e"
[ "$(cat "$SCRATCH/files/new file.txt")" = "hello" ] || { echo "vk -e did not save the new file" >&2; exit 1; }
echo "ok"
