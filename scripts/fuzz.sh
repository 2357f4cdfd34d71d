#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer with
# LeakSanitizer, UndefinedBehaviorSanitizer over the whole engine library)
# and runs each for a bounded time, one after the other. Not part of the test
# run.
#
#   scripts/fuzz.sh [build dir] [seconds per fuzzer] [fuzzer...]
#
# Defaults: build-fuzz beside the sources, 60 seconds, every fuzzer:
#   process_input engine_reader archive_reader   the remote protocol, archives
#   settings history descriptions                vk.ini, the history, descript.ion
#   terminal expression                          child output, filter expressions
# The seeds in tests/fuzz/corpus/<fuzzer> are read first; what a fuzzer
# finds goes into the build dir's corpus/<fuzzer>, and crashes, leaks and
# time-outs into the build dir as crash-*, leak-*, timeout-*. The script ends
# with status 1 when any fuzzer found one. VKL_JOBS sets the compile jobs
# (default 2).
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$SOURCE/build-fuzz}")
SECONDS_EACH=${2:-60}
shift $(($# < 2 ? $# : 2))
ALL=(process_input engine_reader archive_reader settings history descriptions terminal expression)
FUZZERS=("$@")
[ ${#FUZZERS[@]} -gt 0 ] || FUZZERS=("${ALL[@]}")

SANITIZERS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$SOURCE" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DVKL_BUILD_TESTS=OFF -DVKL_BUILD_BENCH=OFF -DVKL_BUILD_FUZZERS=ON \
  -DCMAKE_C_FLAGS="$SANITIZERS -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="$SANITIZERS -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$SANITIZERS" >/dev/null
targets=()
for fuzzer in "${FUZZERS[@]}"; do targets+=("${fuzzer}_fuzzer"); done
ninja -C "$BUILD" -j"${VKL_JOBS:-2}" "${targets[@]}" make_fuzz_seeds make_archive_seeds

# Generated seeds: protocol sessions from the frame writer, and archives.
mkdir -p "$BUILD/corpus/process_input" "$BUILD/corpus/engine_reader" "$BUILD/corpus/archive_reader"
"$BUILD/make_fuzz_seeds" "$BUILD/corpus/process_input" "$BUILD/corpus/engine_reader"
"$BUILD/make_archive_seeds" "$BUILD/corpus/archive_reader"
# Archives made by the real archivers (those installed), each behind the
# fuzzer's code page byte.
seeds=$(mktemp -d)
(
  cd "$seeds"
  mkdir -p tree/sub && echo one > tree/one.txt && echo two > tree/sub/two.txt && ln -s one.txt tree/link
  command -v zip >/dev/null && (cd tree && zip -q -r ../a.zip .)
  command -v tar >/dev/null && tar cf a.tar tree && tar czf a.tgz tree && tar cjf a.tbz tree
  command -v xz >/dev/null && xz -c tree/one.txt > a.xz
  command -v 7z >/dev/null && 7z a -bd a.7z tree >/dev/null
  command -v arj >/dev/null && (cd tree && arj a -r ../a.arj . >/dev/null)
  for f in a.*; do [ -f "$f" ] && { printf '\0'; cat "$f"; } > "$BUILD/corpus/archive_reader/real_$f"; done
) || true
rm -rf "$seeds"

# The program's own leaks count; the allocator says no to absurd sizes, as
# the program expects malloc to.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
failed=0
for fuzzer in "${FUZZERS[@]}"; do
  options=()
  case $fuzzer in
    process_input | engine_reader) options=(-dict="$SOURCE/tests/fuzz/protocol.dict") ;;
    terminal | expression) options=(-dict="$SOURCE/tests/fuzz/$fuzzer.dict") ;;
  esac
  corpora=("corpus/$fuzzer")
  mkdir -p "$BUILD/corpus/$fuzzer"
  [ -d "$SOURCE/tests/fuzz/corpus/$fuzzer" ] && corpora+=("$SOURCE/tests/fuzz/corpus/$fuzzer")
  log="$BUILD/${fuzzer}_fuzzer.log"
  echo "== ${fuzzer}_fuzzer for ${SECONDS_EACH}s (log: $log)"
  # Standard output is not a terminal here: hello would switch a terminal
  # to raw mode.
  if (cd "$BUILD" && "./${fuzzer}_fuzzer" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        "${options[@]}" -print_final_stats=1 "${corpora[@]}") >"$log" 2>&1 </dev/null; then
    grep -E '^stat::number_of_executed_units|^Done|cov: ' "$log" | tail -3 || true
  else
    failed=1
    echo "${fuzzer}_fuzzer found a problem:" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" >&2 || tail -20 "$log" >&2
  fi
done
exit $failed
