#!/usr/bin/env bash
# Settings that ask for a window larger than the screen: vk fits its window
# to the screen instead of failing to start, and quits cleanly from it (the
# cursor keeps blinking until the window is gone, so no thread may outlive
# the cells it draws).
set -euo pipefail
VK=$1
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

read -r SCREEN_W SCREEN_H < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
export VK_SCREEN_DUMP="$SCRATCH/screen.txt"

for sizes in "Columns=1000 FontSize=200" "Lines=250 Columns=400 FontSize=72"; do
  printf '[General Options]\n%s\n' ${sizes// /$'\n'} >"$SCRATCH/vk.ini"
  rm -f "$VK_SCREEN_DUMP"
  "$VK" "$SCRATCH/vk.ini" -l "$SCRATCH" -r "$SCRATCH" 2>"$SCRATCH/stderr" &
  VK_PID=$!

  WID=$(find_window_of "$VK_PID")
  [ -n "$WID" ] || { echo "$sizes: vk shows no window" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
  wait_for_screen "$VK_SCREEN_DUMP" "10Quit"
  read -r width height < <(xdotool getwindowgeometry "$WID" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }')
  if [ "$width" -gt "$SCREEN_W" ] || [ "$height" -gt "$SCREEN_H" ]; then
    echo "$sizes: a window of ${width}x${height} on a screen of ${SCREEN_W}x${SCREEN_H}" >&2
    exit 1
  fi
  xdotool windowfocus --sync "$WID" 2>/dev/null || true

  quit_vk Return
  wait_for_vk
  [ "$VK_STATUS" -eq 0 ] || { echo "$sizes: vk ended with status $VK_STATUS" >&2; cat "$SCRATCH/stderr" >&2; exit 1; }
done
echo "ok"
