#!/bin/sh
# Fuzzes every built target for its bounded time, starting from its seed corpus.
# The seconds per target come from fuzz/budget.txt ("<parser> <seconds>"), 30 by default.
set -eu
cd "$(dirname "$0")/.."
BUILD="${1:-build/fuzz}"
status=0
for bin in "$BUILD"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  parser="${bin##*/fuzz_}"
  seconds=$(awk -v p="$parser" '$1 == p { print $2 }' fuzz/budget.txt 2>/dev/null)
  seconds="${seconds:-30}"
  work="$(mktemp -d)"
  cp -r "fuzz/corpus/$parser/." "$work/" 2>/dev/null || true
  echo "== fuzzing $parser for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -print_final_stats=1 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    status=1
  else
    tail -n 12 "$work.log"
  fi
  rm -rf "$work" "$work.log"
done
exit $status
