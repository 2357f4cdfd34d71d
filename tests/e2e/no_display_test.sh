#!/usr/bin/env bash
# Without a display vk says which display it could not open and ends with a
# non-zero status; a bad option prints the usage text even then.
set -euo pipefail
VK=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

status=0
env DISPLAY=:9999 "$VK" >"$out" 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "vk without a display ended with 0" >&2; exit 1; }
grep -q 'display ":9999"' "$out" || { echo "message does not name the display:" >&2; cat "$out" >&2; exit 1; }

status=0
env -u DISPLAY "$VK" >"$out" 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "vk with DISPLAY unset ended with 0" >&2; exit 1; }
grep -q 'DISPLAY is not set' "$out" || { cat "$out" >&2; exit 1; }

status=0
env -u DISPLAY "$VK" -q >"$out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { echo "bad option gave status $status" >&2; exit 1; }
grep -q '^Usage:' "$out" || { cat "$out" >&2; exit 1; }
echo "ok"
