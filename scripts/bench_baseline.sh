#!/bin/sh
# Builds a benchmark of another commit (main by default) beside this tree, for the benchmark's
# "--baseline=...": the commit's sources go into the folder given (a new temporary one by
# default) and are built there as that commit builds them, in Release. The benchmark is
# bench_demo unless named; any other benchmark the commit must have. bench_demo only plays the
# commit's programme and measures it, so that both builds are measured alike, this tree's
# bench_demo.cpp replaces the commit's, or is added to a commit that has none. Prints the path
# of the program built.
# usage: sh scripts/bench_baseline.sh [commit] [folder] [benchmark]
set -eu
cd "$(dirname "$0")/.."
commit="${1:-main}"
dir="${2:-$(mktemp -d)}"
bench="${3:-bench_demo}"
mkdir -p "$dir"
git archive "$commit" | tar -x -C "$dir"
if [ ! -f "$dir/bench/$bench.cpp" ]; then
    if [ "$bench" != bench_demo ]; then
        echo "bench_baseline.sh: $commit has no bench/$bench.cpp" >&2
        exit 1
    fi
    # Such a commit's bench/CMakeLists.txt defines zolvane_add_bench; only the target is new.
    cat >> "$dir/bench/CMakeLists.txt" <<'EOF'
zolvane_add_bench(bench_demo SOURCES bench_demo.cpp LIBS zolvane_demo)
target_compile_definitions(bench_demo PRIVATE ZOLVANE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
EOF
fi
if [ "$bench" = bench_demo ]; then
    cp bench/bench_demo.cpp "$dir/bench/"
fi
if ! cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF > "$dir/configure.log" 2>&1; then
    echo "bench_baseline.sh: configuring $commit failed, see $dir/configure.log" >&2
    exit 1
fi
if ! cmake --build "$dir/build" -j 3 --target "$bench" > "$dir/build.log" 2>&1; then
    echo "bench_baseline.sh: building $bench of $commit failed, see $dir/build.log" >&2
    exit 1
fi
echo "$dir/build/bench/$bench"
