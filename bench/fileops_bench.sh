#!/usr/bin/env bash
# Copy speed against cp -a, timed in the same run on the same file system:
# one 1 GiB file, and a tree of 10,000 files of 4 KiB (100 directories of
# 100). Each copy goes into a fresh destination; caches are flushed (sync)
# before every timed copy, and the best of five runs (RUNS) counts for each
# side, since a shared machine makes single runs noisy.
# Prints both ratios (goals: at most 1.1 and 1.5).
#
#   bench/fileops_bench.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
BUILD=${1:-$(dirname "$0")/../build}
WORK=${2:-/tmp/vkl-fileops-bench}
TOOL="$BUILD/bench/fileops_bench_copy"
RUNS=${RUNS:-5}

[ -x "$TOOL" ] || { echo "missing $TOOL (build the fileops_bench_copy target)" >&2; exit 1; }
rm -rf "$WORK"
mkdir -p "$WORK/src/tree"
trap 'rm -rf "$WORK"' EXIT

head -c $((1 << 30)) /dev/urandom > "$WORK/src/big.bin"
block=$(head -c 3072 /dev/urandom | base64 -w 0)  # 4096 bytes
for d in $(seq -w 0 99); do
  mkdir "$WORK/src/tree/d$d"
  for f in $(seq -w 0 99); do printf '%s' "$block" > "$WORK/src/tree/d$d/f$f"; done
done
sync

now() { date +%s.%N; }
# Seconds taken by the command.
timed() {
  sync
  local start end
  start=$(now)
  "$@"
  end=$(now)
  echo "$end - $start" | bc -l
}
min() { if [ -z "$1" ] || (( $(echo "$2 < $1" | bc -l) )); then echo "$2"; else echo "$1"; fi; }

measure() {  # name source
  local name=$1 source=$2 best_cp="" best_vk="" t
  for run in $(seq $RUNS); do
    rm -rf "$WORK/cp" "$WORK/vk"
    # Alternate the order, so that neither side always runs second.
    if (( run % 2 )); then
      t=$(timed cp -a "$source" "$WORK/cp"); best_cp=$(min "$best_cp" "$t")
      t=$(timed "$TOOL" "$source" "$WORK/vk"); best_vk=$(min "$best_vk" "$t")
    else
      t=$(timed "$TOOL" "$source" "$WORK/vk"); best_vk=$(min "$best_vk" "$t")
      t=$(timed cp -a "$source" "$WORK/cp"); best_cp=$(min "$best_cp" "$t")
    fi
  done
  cmp -s "$source" "$WORK/vk" 2>/dev/null || diff -r -q "$source" "$WORK/vk" >/dev/null ||
    { echo "$name: the copy differs from the source" >&2; exit 1; }
  rm -rf "$WORK/cp" "$WORK/vk"
  printf '%-22s cp -a %7.3f s   vk %7.3f s   ratio %.3f\n' "$name" "$best_cp" "$best_vk" \
    "$(echo "$best_vk / $best_cp" | bc -l)"
}

measure "1 GiB file (<= 1.1)" "$WORK/src/big.bin"
measure "10,000 x 4 KiB (<= 1.5)" "$WORK/src/tree"
