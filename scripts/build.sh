#!/usr/bin/env bash
# Installs what is missing and builds Pelu, its tests and benchmarks into build/.
# With arguments, builds only those targets (scripts/run.sh builds just "pelu").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${PELU_BUILD_DIR:-build}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# Debug information would tie each cache entry to this folder: a fresh clone
# elsewhere then builds cold. Share entries across folders.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Optimised, described only by names and lines (-g1): a third less to compile
# than full debug information, and backtraces and reports read the same.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${PELU_BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
# Ninja builds with CMake 3.25 do not rerun AUTOMOC for Q_OBJECT headers that
# arrive without an edit of a known file (a merge, a pull), which ends in
# "undefined reference to vtable". Let AUTOMOC rescan on every build; it only
# runs moc for what changed.
rm -f "$BUILD_DIR"/*_autogen/timestamp
if (($#)); then
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$@"
else
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
