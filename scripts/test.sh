#!/bin/sh
# Installs what is missing, checks that the C++ files are formatted, builds everything with
# AddressSanitizer and UBSan and runs every test (GL tests inside one Xvfb), then builds and
# runs the whole suite again optimised, as the demo and the benchmarks ship, then builds the
# fuzz targets with clang and fuzzes each one for a bounded time. The tests carry the
# environment they need (tests/environment.cmake).
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
JOBS="$(nproc)"

sh scripts/format.sh --check

# Builds into the folder with the given configure options and runs every test there.
build_and_test() {
  dir="$1"
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$JOBS"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -LE gl
  # -noreset: the server must not regenerate (and refuse connections) between two GL tests.
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j 1 -L gl --no-tests=ignore
}

build_and_test build/asan -DCMAKE_BUILD_TYPE=Debug -DZOLVANE_SANITIZE=ON
# As the demo ships: optimised code shows stale reads and removed assertions that the Debug
# build hides.
build_and_test build/release -DCMAKE_BUILD_TYPE=Release

# The fuzz targets run outside CTest: the same sanitizer options as the tests.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLVANE_FUZZ=ON -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF
cmake --build build/fuzz -j "$JOBS" --target fuzz_targets
sh scripts/fuzz.sh build/fuzz
