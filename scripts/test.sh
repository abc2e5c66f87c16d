#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the
# unit tests once more under a German locale (decimal comma). Then builds
# the program and its tests a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/) and runs every test there too,
# and the program alone with ThreadSanitizer (build-tsan/), which the stop
# test of the first build starts and stops. PELU_SANITIZE=0 skips both;
# arguments go to every ctest run.
# A failing run does not stop the ones after it; the script fails when any
# of them failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${PELU_BUILD_DIR:-build}
failed=()
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure "$@" || failed+=("tests")
# Creating the Qt application object sets the C locale from the environment:
# numbers must read and write the same under a locale with a decimal comma.
LC_ALL=de_DE.UTF-8 ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure -L unit "$@" \
  || failed+=("unit tests under de_DE.UTF-8")

if [ "${PELU_SANITIZE:-1}" != 0 ]; then
  ASAN_BUILD_DIR=${PELU_ASAN_BUILD_DIR:-build-asan}
  SUPPRESSIONS="$PWD/tests/sanitizers"
  # Every finding fails its test; the only exceptions are the named
  # suppressions of findings inside Qt and its web engine (see those files).
  export ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0:check_initialization_order=1:suppressions=$SUPPRESSIONS/asan.supp"
  export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$SUPPRESSIONS/ubsan.supp"
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DPELU_SANITIZE=ON -DPELU_BUILD_BENCHMARKS=OFF >/dev/null
  rm -f "$ASAN_BUILD_DIR"/*_autogen/timestamp
  if cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)"; then
    ctest --test-dir "$ASAN_BUILD_DIR" -j"$(nproc)" --output-on-failure "$@" || failed+=("tests with sanitizers")
  else
    failed+=("build with sanitizers")
  fi

  # The program alone, once more with ThreadSanitizer (build-tsan/), stopped
  # by SIGTERM in every state by the stop test of the first build. A report
  # makes that pelu exit 66 and write it to its log, which fails the test.
  TSAN_BUILD_DIR=${PELU_TSAN_BUILD_DIR:-build-tsan}
  # Optimised and described as lightly as the build above: the reports name
  # functions and lines all the same, and the build takes a quarter less.
  cmake -S . -B "$TSAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DPELU_SANITIZE_THREAD=ON -DPELU_BUILD_BENCHMARKS=OFF >/dev/null
  rm -f "$TSAN_BUILD_DIR"/*_autogen/timestamp
  if cmake --build "$TSAN_BUILD_DIR" -j"$(nproc)" --target pelu; then
    PELU_TEST_PROGRAM="$(cd "$TSAN_BUILD_DIR" && pwd)/pelu" \
      TSAN_OPTIONS="halt_on_error=0:exitcode=66:ignore_noninstrumented_modules=1:second_deadlock_stack=1:suppressions=$SUPPRESSIONS/tsan.supp" \
      "$BUILD_DIR"/pelu_x11_tests --gtest_filter='StopX11.*' || failed+=("stop under ThreadSanitizer")
  else
    failed+=("build with ThreadSanitizer")
  fi
fi

if ((${#failed[@]})); then
  printf 'pelu: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
