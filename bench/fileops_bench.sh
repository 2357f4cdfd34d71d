#!/usr/bin/env bash
# File operations against coreutils, timed in the same run on the same file
# system. Each copy goes into a fresh destination; caches are flushed
# (sync) before every timed run, and the best of five runs (RUNS) counts
# for each side, since a shared machine makes single runs noisy.
#
#   copy   one 1 GiB file and a tree of 10,000 files of 4 KiB (100
#          directories of 100) against cp -a (goals: at most 1.1 and 1.5)
#   deep   a tree 1,000 levels deep against cp -r (goal: at most 2); cp
#          stops at PATH_MAX, so 3,000 levels are timed for vk alone
#   delete 100,000 files in 100 directories, each with a descript.ion,
#          against rm -rf (goal: at most 1.5)
#
#   [PARTS="copy deep delete"] bench/fileops_bench.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
BUILD=${1:-$(dirname "$0")/../build}
WORK=${2:-/tmp/vkl-fileops-bench}
TOOL="$BUILD/bench/fileops_bench_copy"
DELETE_TOOL="$BUILD/bench/fileops_bench_delete"
MAKE_TREE="$BUILD/bench/make_deep_tree"
RUNS=${RUNS:-5}
PARTS=${PARTS:-copy deep delete}

for tool in "$TOOL" "$DELETE_TOOL" "$MAKE_TREE"; do
  [ -x "$tool" ] || { echo "missing $tool (build the bench targets)" >&2; exit 1; }
done
part() { [[ " $PARTS " == *" $1 "* ]]; }
rm -rf "$WORK"
mkdir -p "$WORK/src"
trap 'rm -rf "$WORK"' EXIT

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

report() {  # name baseline-name baseline vk
  printf '%-24s %-6s %7.3f s   vk %7.3f s   ratio %.3f\n' "$1" "$2" "$3" "$4" "$(echo "$4 / $3" | bc -l)"
}

measure() {  # name source cp-option
  local name=$1 source=$2 option=$3 best_cp="" best_vk="" t
  for run in $(seq $RUNS); do
    rm -rf "$WORK/cp" "$WORK/vk"
    # Alternate the order, so that neither side always runs second.
    if (( run % 2 )); then
      t=$(timed cp "$option" "$source" "$WORK/cp"); best_cp=$(min "$best_cp" "$t")
      t=$(timed "$TOOL" "$source" "$WORK/vk"); best_vk=$(min "$best_vk" "$t")
    else
      t=$(timed "$TOOL" "$source" "$WORK/vk"); best_vk=$(min "$best_vk" "$t")
      t=$(timed cp "$option" "$source" "$WORK/cp"); best_cp=$(min "$best_cp" "$t")
    fi
  done
  cmp -s "$source" "$WORK/vk" 2>/dev/null || diff -r -q "$source" "$WORK/vk" >/dev/null ||
    { echo "$name: the copy differs from the source" >&2; exit 1; }
  rm -rf "$WORK/cp" "$WORK/vk"
  report "$name" "cp $option" "$best_cp" "$best_vk"
}

if part copy; then
  mkdir "$WORK/src/tree"
  head -c $((1 << 30)) /dev/urandom > "$WORK/src/big.bin"
  block=$(head -c 3072 /dev/urandom | base64 -w 0)  # 4096 bytes
  for d in $(seq -w 0 99); do
    mkdir "$WORK/src/tree/d$d"
    for f in $(seq -w 0 99); do printf '%s' "$block" > "$WORK/src/tree/d$d/f$f"; done
  done
  sync
  measure "1 GiB file (<= 1.1)" "$WORK/src/big.bin" -a
  measure "10,000 x 4 KiB (<= 1.5)" "$WORK/src/tree" -a
  rm -rf "$WORK/src/big.bin" "$WORK/src/tree"
fi

if part deep; then
  "$MAKE_TREE" "$WORK/src/deep" 1000
  measure "1,000 levels (<= 2)" "$WORK/src/deep" -r
  "$MAKE_TREE" "$WORK/src/deeper" 3000
  sync
  t=$(timed "$TOOL" "$WORK/src/deeper" "$WORK/vk")
  # find walks relative to directories, like vk, so it can count them.
  levels=$(find "$WORK/vk" -name f | wc -l)
  [ "$levels" = 3000 ] || { echo "3,000 levels: $levels copied" >&2; exit 1; }
  printf '%-24s %-6s %9s   vk %7.3f s\n' "3,000 levels" "" "" "$t"
  rm -rf "$WORK/vk" "$WORK/src/deep" "$WORK/src/deeper"
fi

if part delete; then
  # Description lines are written the way vk writes them.
  make_described() {
    mkdir "$1"
    for d in $(seq -w 0 99); do
      mkdir "$1/d$d"
      (cd "$1/d$d" && touch $(seq -f 'f%04g' 0 999) && seq -f 'f%04g a described file\r' 0 999 > descript.ion)
    done
  }
  best_rm="" best_vk=""
  for run in $(seq $RUNS); do
    make_described "$WORK/rm"
    make_described "$WORK/vk"
    if (( run % 2 )); then
      t=$(timed rm -rf "$WORK/rm"); best_rm=$(min "$best_rm" "$t")
      t=$(timed "$DELETE_TOOL" "$WORK/vk"); best_vk=$(min "$best_vk" "$t")
    else
      t=$(timed "$DELETE_TOOL" "$WORK/vk"); best_vk=$(min "$best_vk" "$t")
      t=$(timed rm -rf "$WORK/rm"); best_rm=$(min "$best_rm" "$t")
    fi
    [ ! -e "$WORK/vk" ] || { echo "delete: the tree is still there" >&2; exit 1; }
  done
  report "100,000 described (<= 1.5)" "rm -rf" "$best_rm" "$best_vk"
fi
