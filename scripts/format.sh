#!/bin/sh
# Formats the tree's C++ files in place with .clang-format; build folders and files git does
# not track are left alone. With file names, formats only those. With --check, changes nothing:
# lists the files that are not formatted and fails when there are any. Other clang-format
# versions than 14 (Debian's clang-format package) place a few lines differently, so a check
# with another version fails.
# usage: sh scripts/format.sh [--check] [file...]
set -eu
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
command -v clang-format > /dev/null || { echo "format.sh: clang-format is missing (apt-get install clang-format)" >&2; exit 1; }
if ! clang-format --version | grep -q "version 14\."; then
    if [ "$check" = 1 ]; then
        echo "format.sh: $(clang-format --version) is not 14; the check needs clang-format 14" >&2
        exit 1
    fi
    echo "warning: $(clang-format --version), not 14" >&2
fi

# The files: those named, else every C++ file git tracks.
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
if [ "$#" -gt 0 ]; then
    for file in "$@"; do printf '%s\0' "$file"; done > "$list"
else
    if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        echo "format.sh: $(pwd) is not a git checkout: cannot tell the tree's files from others; name the files" >&2
        exit 1
    fi
    git ls-files -z '*.cpp' '*.h' > "$list"
fi

if [ "$check" = 1 ]; then
    # One run over all of them; each file not formatted gets warnings that start with its name.
    report="$(xargs -0 -r clang-format --dry-run -Werror --style=file < "$list" 2>&1)" && exit 0
    unformatted="$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)"
    if [ -z "$unformatted" ]; then
        # It failed for another reason (a file that cannot be read, say): say what it said.
        printf '%s\n' "$report" >&2
        echo "format.sh: clang-format failed" >&2
        exit 1
    fi
    echo "format.sh: not formatted (sh scripts/format.sh formats them):" >&2
    printf '%s\n' "$unformatted" >&2
    exit 1
fi

# Two passes: a comment at the end of a packed table's row settles only on the second.
for pass in 1 2; do
    xargs -0 -r clang-format -i --style=file < "$list"
done
