#!/bin/sh
# Builds the demo benchmark of another commit (main by default) beside this tree, for
# "bench_demo --baseline=...": the commit's sources go into the folder given (a new temporary
# one by default), with this tree's benchmark added when the commit has none. Prints the path
# of the program built.
# usage: sh scripts/bench_baseline.sh [commit] [folder]
set -eu
cd "$(dirname "$0")/.."
commit="${1:-main}"
dir="${2:-$(mktemp -d)}"
mkdir -p "$dir"
git archive "$commit" | tar -x -C "$dir"
if [ ! -f "$dir/bench/bench_demo.cpp" ]; then
    cp bench/bench_demo.cpp "$dir/bench/"
    # Such a commit's bench/CMakeLists.txt defines zolvane_add_bench; only the target is new.
    cat >> "$dir/bench/CMakeLists.txt" <<'EOF'
zolvane_add_bench(bench_demo SOURCES bench_demo.cpp LIBS zolvane_demo)
target_compile_definitions(bench_demo PRIVATE ZOLVANE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
EOF
fi
cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF > "$dir/configure.log"
cmake --build "$dir/build" -j 3 --target bench_demo > "$dir/build.log"
echo "$dir/build/bench/bench_demo"
