#!/bin/sh
# Installs what is missing, checks that the C++ files are formatted, builds everything with
# AddressSanitizer and UBSan and runs every test (GL tests inside Xvfb), then builds and
# runs the whole suite again optimised, as the demo and the benchmarks ship, then builds the
# fuzz targets with clang and fuzzes each one for a bounded time. The tests carry the
# environment they need (tests/environment.cmake).
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
JOBS="$(nproc)"

sh scripts/format.sh --check

# A build that runs while the tests of the one before it run: those tests keep one core busy
# for the most part (the GL tests run one at a time), so the next build takes the others, at a
# lower priority than the tests. It runs in a process group of its own (setsid, which a
# background job of this shell does not fork for: $build_pid is the group), so that a failed
# test ends it with every compiler it started.
# start_build <dir> <target> <configure options...>; wait_build <dir>.
start_build() {
  dir="$1"
  target="$2"
  shift 2
  cmake -S . -B "$dir" "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  setsid nice -n 10 cmake --build "$dir" -j "$JOBS" --target "$target" > "$dir.build.log" 2>&1 &
  build_pid=$!
}
build_pid=""
gl_pids=""
# However the run ends (a failed test, ^C, a signal), the build behind it goes too, and so do
# the GL shares still running.
end_run() {
  [ -z "$build_pid" ] || kill -TERM "-$build_pid" 2>/dev/null || true
  # shellcheck disable=SC2086
  [ -z "$gl_pids" ] || kill -TERM $gl_pids 2>/dev/null || true
}
trap end_run EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

wait_build() {
  echo "== waiting for the build in $1, at $(date +%T)"
  if ! wait "$build_pid"; then
    build_pid=""
    cat "$1.build.log"
    echo "the build in $1 failed"
    exit 1
  fi
  build_pid=""
  tail -n 1 "$1.build.log"
}

# The GL tests run one at a time on an X server (their windows must not overlap), so they run
# in GL_SHARDS shares side by side, each on an X server of its own, split so that each takes
# about as long (scripts/gl_shares.py, by the tests' COST). Each server takes a display number
# no other server has (-displayfd), so that neither two shares nor two runs on one machine
# pick the same.
# A share keeps one core and a half busy (the test, llvmpipe's threads, the server): one per
# two cores, at most four.
GL_SHARDS=$((JOBS / 2))
[ "$GL_SHARDS" -ge 1 ] || GL_SHARDS=1
[ "$GL_SHARDS" -le 4 ] || GL_SHARDS=4
run_gl_tests() {
  gl_pids=""
  python3 scripts/gl_shares.py "$1" "$GL_SHARDS" > "$1/gl-shares.txt"
  i=1
  # One line of test numbers a share; a share without tests is not started (an empty list
  # would run every test).
  while read -r numbers; do
    [ -n "$numbers" ] || continue
    sh tests/support/ts_own_x_server.sh --screen 1280x720x24 \
      ctest --test-dir "$1" --output-on-failure -j 1 -I "0,0,0,$numbers" \
      > "$1/gl-share-$i.log" 2>&1 < /dev/null &
    gl_pids="$gl_pids $!"
    i=$((i + 1))
  done < "$1/gl-shares.txt"
  failed=0
  i=1
  for pid in $gl_pids; do
    if wait "$pid"; then
      grep -E "tests passed|Total Test time" "$1/gl-share-$i.log"
    else
      cat "$1/gl-share-$i.log"
      failed=1
    fi
    i=$((i + 1))
  done
  gl_pids=""
  [ "$failed" -eq 0 ] || { echo "GL tests of $1 failed"; exit 1; }
}

# The time factor the build's tests take, as ctest gives it to each of them (it scales every
# time bound of the suite: tests/support/ts_time_factor.cmake).
time_factor() {
  ctest --test-dir "$1" --show-only=json-v1 | grep -o 'ZOLVANE_TEST_TIME_FACTOR=[0-9.]*' | head -n 1
}

# Runs every test of the build in the folder.
run_tests() {
  echo "== the tests of $1, at $(date +%T), with $(time_factor "$1")"
  ctest --test-dir "$1" --output-on-failure -j "$JOBS" -LE gl
  echo "== the GL tests of $1, at $(date +%T)"
  run_gl_tests "$1"
}

mkdir -p build
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DZOLVANE_SANITIZE=ON
cmake --build build/asan -j "$JOBS"
# As the demo ships: optimised code shows stale reads and removed assertions that the Debug
# build hides.
start_build build/release all -DCMAKE_BUILD_TYPE=Release
run_tests build/asan
wait_build build/release

# The fuzz targets are built with clang while the optimised build's tests run.
start_build build/fuzz fuzz_targets -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVANE_FUZZ=ON -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF
run_tests build/release
wait_build build/fuzz

# The fuzz targets run outside CTest: the same sanitizer options as the tests.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== fuzzing, at $(date +%T)"
sh scripts/fuzz.sh build/fuzz
echo "== done, at $(date +%T)"
