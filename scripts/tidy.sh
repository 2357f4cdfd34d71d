#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy over every source the build compiles (or
# over the files named), with the compile commands of build/. Ends with
# status 1 when it finds anything.
#
#   scripts/tidy.sh [file...]
#
# VKL_JOBS sets the parallel runs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/compile_commands.json ] || scripts/build.sh
if [ $# -gt 0 ]; then
  files=("$@")
else
  # Every source but the fuzzers, which only the clang build of
  # scripts/fuzz.sh compiles.
  mapfile -t files < <(git ls-files '*.cpp' | grep -v '^tests/fuzz/')
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" |
  xargs -P "${VKL_JOBS:-2}" -n 8 clang-tidy -p build --quiet 2>/dev/null >"$log" || true
if grep -q ': warning: \|: error: ' "$log"; then
  # Each finding once, though a header is seen from many sources.
  grep -A3 ': warning: \|: error: ' "$log" | awk '/: (warning|error): /{ if (seen[$0]++) skip = 1; else skip = 0 } !skip'
  exit 1
fi
echo "clang-tidy: no findings in ${#files[@]} files"
