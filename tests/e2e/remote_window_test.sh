#!/usr/bin/env bash
# Remote mode with both real programs: vk -h localhost runs the local
# vo-dovozo through ConnectRemote, shows the engine's screen in its window and
# quits with F10, y. A ConnectRemote that cannot start shows why and ends
# with a failure status.
set -euo pipefail
VK=$1
ENGINE=$2
. "$(dirname "$0")/lib.sh"
trap cleanup EXIT
ensure_display
make_scratch

# write_ini <file> <ConnectRemote command>
write_ini() {
  printf '[General Options]\nConnectRemote=%s\n' "$2" >"$1"
}

fail() {
  echo "$1" >&2
  cat "$SCRATCH/stderr" >&2 2>/dev/null || true
  exit 1
}

# The engine inherits the front end's environment, so this is where the
# engine writes its screen; vk itself writes here only when it waits for a
# key of its own.
export VK_SCREEN_DUMP="$SCRATCH/screen.txt"

write_ini "$SCRATCH/remote.ini" "$ENGINE -l $SCRATCH -r $SCRATCH"
"$VK" "$SCRATCH/remote.ini" -h localhost 2>"$SCRATCH/stderr" &
VK_PID=$!

WID=$(find_window '^Remote .localhost. ')
[ -n "$WID" ] || fail "no window titled Remote (localhost) ..."
wait_for_screen "$VK_SCREEN_DUMP" "10Quit"
wait_for_screen "$VK_SCREEN_DUMP" "$SCRATCH>"
xdotool windowfocus --sync "$WID" 2>/dev/null || true

quit_vk y
wait_for_vk
[ "$VK_STATUS" -eq 0 ] || fail "vk ended with status $VK_STATUS"

# An engine that cannot be started.
rm -f "$VK_SCREEN_DUMP"
write_ini "$SCRATCH/missing.ini" "$SCRATCH/no-such-engine -l $SCRATCH"
"$VK" "$SCRATCH/missing.ini" -h localhost 2>"$SCRATCH/stderr" &
VK_PID=$!

wait_for_screen "$VK_SCREEN_DUMP" "Failed to start process in OpenConnection"
press_in '^Remote .localhost. ' Return || fail "no window titled Remote (localhost) ..."
wait_for_vk
[ "$VK_STATUS" -ne 0 ] || fail "vk ended with status 0 after a failed start"
echo "ok"
