#!/usr/bin/env bash
# Builds the remote protocol and archive reader fuzzers with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer over the whole
# engine library) and runs each for a bounded time. Not part of the test run.
#
#   scripts/fuzz.sh [build dir] [seconds per fuzzer]
#
# Defaults: build-fuzz beside the sources, 60 seconds. Crashes, leaks and
# time-outs are written into the build dir as crash-*, leak-*, timeout-*;
# the script ends with status 1 when any fuzzer found one.
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SOURCE/build-fuzz}
SECONDS_EACH=${2:-60}

SANITIZERS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$SOURCE" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVKL_BUILD_TESTS=OFF -DVKL_BUILD_BENCH=OFF -DVKL_BUILD_FUZZERS=ON \
  -DCMAKE_C_FLAGS="$SANITIZERS -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="$SANITIZERS -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$SANITIZERS" >/dev/null
ninja -C "$BUILD" -j2 process_input_fuzzer engine_reader_fuzzer archive_reader_fuzzer make_fuzz_seeds \
  make_archive_seeds

# Seeds are made fresh from the frame writer; what the fuzzers found before
# stays in the corpus dirs and is run again first.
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

failed=0
for fuzzer in process_input engine_reader archive_reader; do
  dict=()
  if [ "$fuzzer" != archive_reader ]; then dict=(-dict="$SOURCE/tests/fuzz/protocol.dict"); fi
  log="$BUILD/${fuzzer}_fuzzer.log"
  echo "== ${fuzzer}_fuzzer for ${SECONDS_EACH}s (log: $log)"
  # Standard output is not a terminal here: hello would switch a terminal
  # to raw mode.
  if (cd "$BUILD" && "./${fuzzer}_fuzzer" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        "${dict[@]}" -print_final_stats=1 \
        "corpus/$fuzzer") >"$log" 2>&1 </dev/null; then
    grep -E '^stat::number_of_executed_units|^Done' "$log" || true
  else
    failed=1
    echo "${fuzzer}_fuzzer found a problem:" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" >&2 || tail -20 "$log" >&2
  fi
done
exit $failed
