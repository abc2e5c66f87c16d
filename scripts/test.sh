#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Then builds
# the program and its tests a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/) and runs every test there too.
# PELU_SANITIZE=0 skips the second run; arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${PELU_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure "$@"

if [ "${PELU_SANITIZE:-1}" = 0 ]; then
  exit 0
fi
ASAN_BUILD_DIR=${PELU_ASAN_BUILD_DIR:-build-asan}
SUPPRESSIONS="$PWD/tests/sanitizers"
# Every finding fails its test; the only exceptions are the named
# suppressions of findings inside Qt and its web engine (see those files).
export ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0:check_initialization_order=1:suppressions=$SUPPRESSIONS/asan.supp"
export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$SUPPRESSIONS/ubsan.supp"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DPELU_SANITIZE=ON -DPELU_BUILD_BENCHMARKS=OFF >/dev/null
rm -f "$ASAN_BUILD_DIR"/*_autogen/timestamp
cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)"
ctest --test-dir "$ASAN_BUILD_DIR" -j"$(nproc)" --output-on-failure "$@"
