#!/bin/sh
# Fuzzes every built target for its bounded time, starting from its seed corpus, one target
# per processor at a time. The seconds per target come from fuzz/budget.txt
# ("<parser> <seconds>"), 30 by default.
set -eu
cd "$(dirname "$0")/.."
BUILD="${1:-build/fuzz}"
JOBS="${FUZZ_JOBS:-$(nproc)}"

# Fuzzes one target; prints its summary (or the tail of its log when it found something).
fuzz_one() {
  bin="$1"
  parser="${bin##*/fuzz_}"
  seconds=$(awk -v p="$parser" '$1 == p { print $2 }' fuzz/budget.txt 2>/dev/null)
  seconds="${seconds:-30}"
  work="$(mktemp -d)"
  cp -r "fuzz/corpus/$parser/." "$work/" 2>/dev/null || true
  if "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -print_final_stats=1 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    echo "== $parser: fuzzed ${seconds}s, nothing found"
    grep -E "^Done|number_of_executed_units|peak_rss" "$work.log" || true
    rc=0
  else
    echo "== $parser: FAILED"
    tail -n 60 "$work.log"
    rc=1
  fi
  rm -rf "$work" "$work.log"
  return $rc
}

# Longest budgets first, so that targets running side by side end at about the same time.
targets=$(for bin in "$BUILD"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  parser="${bin##*/fuzz_}"
  seconds=$(awk -v p="$parser" '$1 == p { print $2 }' fuzz/budget.txt 2>/dev/null)
  echo "${seconds:-30} $bin"
done | sort -rn -k1,1 | cut -d' ' -f2)

status=0
running=0
pids=""
for bin in $targets; do
  out="$(mktemp)"
  ( if fuzz_one "$bin" >"$out" 2>&1; then echo 0; else echo 1; fi >"$out.rc" ) &
  pids="$pids $!:$out"
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then
    wait
    for entry in $pids; do
      file="${entry#*:}"
      cat "$file"; [ "$(cat "$file.rc")" = 0 ] || status=1; rm -f "$file" "$file.rc"
    done
    pids=""
    running=0
  fi
done
wait
for entry in $pids; do
  file="${entry#*:}"
  cat "$file"; [ "$(cat "$file.rc")" = 0 ] || status=1; rm -f "$file" "$file.rc"
done
exit $status
