#!/usr/bin/env bash
# Configures (once) and builds everything into build/. VKL_WERROR=ON in the
# environment turns compiler warnings into errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
[ -n "${VKL_WERROR:-}" ] && options+=(-DVKL_WERROR="$VKL_WERROR")
if [ ! -f build/build.ninja ] || [ -n "${VKL_WERROR:-}" ]; then
  cmake -S . -B build -G Ninja "${options[@]}" >/dev/null
fi
ninja -C build -j2
