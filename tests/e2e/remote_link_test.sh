#!/usr/bin/env bash
# Remote mode against scripted engines that misbehave: sizes no screen can
# show never end the front end, and a connection lost after the hello, or a
# command that ends before it, is reported and ends vk with a failure status.
set -euo pipefail
VK=$1
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

fail() {
  echo "$1" >&2
  cat "$SCRATCH/stderr" >&2 2>/dev/null || true
  exit 1
}

# Frames of the remote console protocol, little-endian.
u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
int_param() { u16 0; u16 4; u16 $(($1 & 65535)); u16 $((($1 >> 16) & 65535)); }
str_param() { u16 1; u16 ${#1}; printf %s "$1"; }
request() { u16 0xFBBF; u16 "$1"; u16 "$2"; }
hello() { request 0 1; int_param 1; }
set_size() { request 7 2; int_param "$1"; int_param "$2"; }
set_size_font() { request 7 4; int_param "$1"; int_param "$2"; str_param "$3"; int_param "$4"; }
clear_screen() { request 8 0; }

# engine <name> <shell commands run after the frames in <name>.bin were sent>
engine() {
  printf '#!/bin/sh\ncat "%s"\n%s\n' "$SCRATCH/$1.bin" "$2" >"$SCRATCH/$1.sh"
  chmod +x "$SCRATCH/$1.sh"
  printf '[General Options]\nConnectRemote=%s\n' "$SCRATCH/$1.sh" >"$SCRATCH/$1.ini"
}

export VK_SCREEN_DUMP="$SCRATCH/screen.txt"

# Sizes far beyond the screen, each followed by a redraw; then one that fits.
{
  hello
  for size in "4096 4096" "30000 2" "2 30000" "1000 1000"; do set_size $size; clear_screen; done
  set_size_font 1000 1000 "DejaVu Sans Mono" 200
  clear_screen
  set_size_font 80 25 "DejaVu Sans Mono" 200
  clear_screen
  set_size 100 30
  clear_screen
} >"$SCRATCH/sizes.bin"
engine sizes "sleep 1; exit 0"
"$VK" "$SCRATCH/sizes.ini" -h localhost 2>"$SCRATCH/stderr" &
VK_PID=$!
wait_for_vk
[ "$VK_STATUS" -eq 0 ] || fail "vk ended with status $VK_STATUS after sizes beyond the screen"

# The engine goes away after the hello.
{ hello; } >"$SCRATCH/lost.bin"
engine lost "sleep 0.5; exit 255"
rm -f "$VK_SCREEN_DUMP"
"$VK" "$SCRATCH/lost.ini" -h localhost 2>"$SCRATCH/stderr" &
VK_PID=$!
wait_for_screen "$VK_SCREEN_DUMP" "The connection to localhost was lost"
press_in '^Remote .localhost. ' Return || fail "no window titled Remote (localhost) ..."
wait_for_vk
[ "$VK_STATUS" -ne 0 ] || fail "vk ended with status 0 after the connection was lost"

# The command gives up before the hello, as ssh does when no host answers,
# and says why with its own status 0.
: >"$SCRATCH/refused.bin"
engine refused "echo 'ssh: connect to host localhost port 22: Connection refused'; exit 0"
rm -f "$VK_SCREEN_DUMP"
"$VK" "$SCRATCH/refused.ini" -h localhost 2>"$SCRATCH/stderr" &
VK_PID=$!
wait_for_screen "$VK_SCREEN_DUMP" "The remote command ended before it connected"
grep -q "Connection refused" "$VK_SCREEN_DUMP" || fail "what the command said is not on the screen"
press_in '^Remote .localhost. ' Return || fail "no window titled Remote (localhost) ..."
wait_for_vk
[ "$VK_STATUS" -ne 0 ] || fail "vk ended with status 0 though the session never began"
echo "ok"
