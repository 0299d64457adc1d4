#!/bin/sh
# The program without a window: with a setup that configures no display it returns at once,
# destroys the engine (which leaves the local setup as it is: the run changed nothing) and exits
# with 0; a setup it cannot read ends it with status 1 before anything is written back.
# A run is a function row_<name> (a test of its own, demo_main.<name> with - for _; its first
# line ends in its quiet times: tests/support/ts_app_run.sh, run_rows).
# usage: demo_main.sh <demo program> [<run>]: the run named, or all of them
set -eu
app="$1"

. "$(dirname "$0")/../support/ts_app_run.sh"
# No GL driver is loaded here, so the leak check stays on.
begin_app_run
work="$top"

# run_in <folder> [<local setup>]: runs the program in $work/<folder>, made here, with that
# text (printf's escapes) as its "setup.local.xml", a copy of it kept as $work/<folder>.xml;
# $status is how it ended, $work/out.txt its log.
run_in() {
    mkdir "$work/$1"
    if [ -n "${2:-}" ]; then
        printf '%b' "$2" > "$work/$1/setup.local.xml"
        cp "$work/$1/setup.local.xml" "$work/$1.xml"
    fi
    status=0
    (cd "$work/$1" && exec "$app" > ../out.txt 2>&1 < /dev/null) || status=$?
}

# Without a display: it returns at once and writes nothing.
row_without_a_display() { # 1 s, 1 s sanitized
    run_in quiet '<demo>\n<music mute="nosound"/>\n</demo>\n'
    [ "$status" -eq 0 ] || fail "exit status $status without a display"
    grep -q "\[error\]" "$work/out.txt" && fail "errors in the log without a display"
    # Nothing changed, nothing is written.
    cmp -s "$work/quiet/setup.local.xml" "$work/quiet.xml" || fail "the local setup, unchanged, was written back"
}

# A dump rate of 0 fails the setup: the process ends at once, the setup file untouched.
row_dump_rate_zero() { # 1 s, 1 s sanitized
    run_in broken '<demo>\n<music mute="nosound"/>\n<dump name="f.png" fps="0"/>\n</demo>\n'
    [ "$status" -eq 1 ] || fail "a setup that does not load ended with status $status"
    # The log line itself, not only the runtime's report of the uncaught exception.
    grep -q "^\[error\]\[Exception\], .*the dump rate must be positive" "$work/out.txt" || fail "the setup's failure was not logged"
    cmp -s "$work/broken/setup.local.xml" "$work/broken.xml" || fail "a failed run wrote the setup back"
}

# No setup file at all.
row_no_setup() { # 1 s, 1 s sanitized
    run_in empty
    [ "$status" -eq 1 ] || fail "a run without a setup file ended with status $status"
    grep -q "^\[error\]\[Exception\], .*Could not load 'setup.\[local.\]xml'" "$work/out.txt" || fail "the missing setup was not logged"
    [ -z "$(ls -A "$work/empty")" ] || fail "a failed run wrote files"
}

run_rows "${2:-}"
echo "demo main passed"
