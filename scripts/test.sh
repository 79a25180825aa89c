#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite.
#   scripts/test.sh              normal build in ./build
#   scripts/test.sh --sanitize   ASan + UBSan build in ./build-asan
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
opts=(-DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  # Benchmarks say nothing under the sanitizers; the normal run smoke-tests them.
  opts=(-DLUMORA_BUILD_TESTS=ON -DLUMORA_BUILD_BENCH=OFF -DLUMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  # Qt's own leaks on exit are not ours; everything else fails the run.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
scripts/build.sh "$build" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
