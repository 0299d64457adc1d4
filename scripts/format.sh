#!/bin/sh
# Formats the tree's C++ files in place with .clang-format; build folders and files git does
# not track are left alone. With file names, formats only those. Other clang-format versions
# than 14 (Debian's clang-format package) place a few lines differently.
# usage: sh scripts/format.sh [file...]
set -eu
cd "$(dirname "$0")/.."
command -v clang-format > /dev/null || { echo "clang-format is missing (apt-get install clang-format)" >&2; exit 1; }
clang-format --version | grep -q "version 14\." || echo "warning: $(clang-format --version), not 14" >&2
# Two passes: a comment at the end of a packed table's row settles only on the second.
for pass in 1 2; do
    if [ "$#" -gt 0 ]; then
        clang-format -i --style=file "$@"
    else
        git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i --style=file
    fi
done
