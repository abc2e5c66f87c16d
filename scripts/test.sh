#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the
# unit tests once more under a German locale (decimal comma). Then builds
# the program and its tests a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/) and runs every test there too,
# and the program alone with ThreadSanitizer (build-tsan/), which the stop
# tests and the everyday-use test of the first build start, use and stop.
# PELU_SANITIZE=0 skips both;
# arguments go to every ctest run.
# The two sanitizer builds, one after the other, start beside the first
# build and go on while its tests run, which mostly wait on their X servers
# and programs. They keep the ordinary priority: beside other busy programs
# a lowered one would hardly build.
# A failing run does not stop the ones after it; the script fails when any
# of them failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${PELU_BUILD_DIR:-build}
ASAN_BUILD_DIR=${PELU_ASAN_BUILD_DIR:-build-asan}
TSAN_BUILD_DIR=${PELU_TSAN_BUILD_DIR:-build-tsan}
SANITIZE=${PELU_SANITIZE:-1}
failed=()

# The AddressSanitizer build writes its exit status into a file as it ends,
# so that its tests can start while the ThreadSanitizer build goes on; the
# subshell's own status is the ThreadSanitizer build's.
sanitizer_builds() {
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  local status=0
  cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DPELU_SANITIZE=ON -DPELU_BUILD_BENCHMARKS=OFF >/dev/null || status=$?
  rm -f "$ASAN_BUILD_DIR"/*_autogen/timestamp
  ((status)) || cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)" || status=$?
  echo "$status" >"$ASAN_STATUS"
  # The program alone, once more with ThreadSanitizer, optimised and
  # described as lightly as the build above: the reports name functions and
  # lines all the same, and the build takes a quarter less.
  cmake -S . -B "$TSAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DPELU_SANITIZE_THREAD=ON -DPELU_BUILD_BENCHMARKS=OFF >/dev/null || return
  rm -f "$TSAN_BUILD_DIR"/*_autogen/timestamp
  cmake --build "$TSAN_BUILD_DIR" -j"$(nproc)" --target pelu
}

if [ "$SANITIZE" != 0 ]; then
  mkdir -p "$ASAN_BUILD_DIR"
  ASAN_STATUS="$ASAN_BUILD_DIR/build-status"
  ASAN_BUILD_LOG="$ASAN_BUILD_DIR/build.log"
  rm -f "$ASAN_STATUS"
  sanitizer_builds >"$ASAN_BUILD_LOG" 2>&1 &
  sanitizer_builds_pid=$!
fi

# Ends a process and all it started: the parent first, so that it starts
# nothing more, then the children it had.
end_tree() {
  local children
  children=$(pgrep -P "$1" || true)
  kill "$1" 2>/dev/null || true
  for child in $children; do end_tree "$child"; done
}

# ctest names the suite whose process skipped a test, not the test: gtest's
# line for it in the run's log does.
list_skipped() {
  sed -nE 's/^\[  SKIPPED \] ([^ ]+) \([0-9]+ ms\)$/pelu: skipped: \1/p' \
    "$1/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true
}

if ! bash scripts/build.sh; then
  if [ "$SANITIZE" != 0 ]; then
    end_tree "$sanitizer_builds_pid"
    wait "$sanitizer_builds_pid" 2>/dev/null || true
  fi
  echo "pelu: failed: build" >&2
  exit 1
fi

ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure "$@" || failed+=("tests")
list_skipped "$BUILD_DIR"
# Creating the Qt application object sets the C locale from the environment:
# numbers must read and write the same under a locale with a decimal comma.
LC_ALL=de_DE.UTF-8 ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure -L unit "$@" \
  || failed+=("unit tests under de_DE.UTF-8")

if [ "$SANITIZE" != 0 ]; then
  while [ ! -s "$ASAN_STATUS" ] && kill -0 "$sanitizer_builds_pid" 2>/dev/null; do
    sleep 2
  done
  asan_status=$(cat "$ASAN_STATUS" 2>/dev/null || echo 1)
  if [ "$asan_status" != 0 ]; then
    tail -n 200 "$ASAN_BUILD_LOG" >&2
  fi
  SUPPRESSIONS="$PWD/tests/sanitizers"
  # Every finding fails its test; the only exceptions are the named
  # suppressions of findings inside Qt and its web engine (see those files).
  export ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0:check_initialization_order=1:suppressions=$SUPPRESSIONS/asan.supp"
  export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$SUPPRESSIONS/ubsan.supp"
  if [ "$asan_status" != 0 ]; then
    failed+=("build with sanitizers")
  else
    ctest --test-dir "$ASAN_BUILD_DIR" -j"$(nproc)" --output-on-failure "$@" || failed+=("tests with sanitizers")
    list_skipped "$ASAN_BUILD_DIR"
  fi

  # The stop tests of the first build stop the ThreadSanitizer pelu by
  # SIGTERM in every state, and the everyday-use test makes copies of every
  # kind with it, shows and hides its panel and stops it. A report makes that
  # pelu exit 66 and write it to its log, which fails the test.
  tsan_status=0
  wait "$sanitizer_builds_pid" || tsan_status=$?
  if ((tsan_status)); then
    tail -n 200 "$ASAN_BUILD_LOG" >&2
    failed+=("build with ThreadSanitizer")
  else
    PELU_TEST_PROGRAM="$(cd "$TSAN_BUILD_DIR" && pwd)/pelu" \
      TSAN_OPTIONS="halt_on_error=0:exitcode=66:ignore_noninstrumented_modules=1:second_deadlock_stack=1:suppressions=$SUPPRESSIONS/tsan.supp" \
      "$BUILD_DIR"/pelu_x11_tests --gtest_filter='StopX11.*:DailyUseX11.*' || failed+=("stop under ThreadSanitizer")
  fi
fi

if ((${#failed[@]})); then
  printf 'pelu: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
