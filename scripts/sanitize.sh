#!/usr/bin/env bash
# Builds everything with run-time checks into a build dir of its own and runs
# every test there. Without a display it starts a private Xvfb.
#
#   scripts/sanitize.sh [address|thread] [ctest arguments...]
#
# address (the default): AddressSanitizer with UndefinedBehaviorSanitizer and
# LeakSanitizer, in build-asan/. thread: ThreadSanitizer, in build-tsan/.
# VKL_JOBS sets the compile jobs (default 2); VKL_WERROR=OFF lets warnings
# pass.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$(pwd)
kind=${1:-address}
[ $# -gt 0 ] && shift
case $kind in
  address) dir=build-asan ;;
  thread) dir=build-tsan ;;
  *) echo "usage: scripts/sanitize.sh [address|thread] [ctest arguments...]" >&2; exit 2 ;;
esac

scripts/packages.sh

# The test lists are read by running each test program as it is built, so the
# options hold for the build as well as for the run. Memory the program asks
# for and cannot get must come back as null, as it does without ASan: the
# program checks for it. Leaks are looked for in the program's own memory
# only; the libraries named in the suppressions keep caches until exit.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$SOURCE/scripts/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=suppressions=$SOURCE/scripts/sanitizers/tsan.supp:second_deadlock_stack=1:halt_on_error=0:allocator_may_return_null=1

# -O1 with line tables only: the checks need no more, and the instrumented
# build then fits in CI's time beside the plain one.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVKL_SANITIZE="$kind" -DVKL_WERROR="${VKL_WERROR:-ON}"
  -DVKL_BUILD_BENCH=OFF)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
ninja -C "$dir" -j"${VKL_JOBS:-2}"

. scripts/display.sh
XVFB_PID=
trap '[ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true' EXIT
ensure_display

cd "$dir"
ctest --output-on-failure -j2 "$@"
