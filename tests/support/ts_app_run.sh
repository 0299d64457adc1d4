# Pieces of the tests that run a program of ours as its own process (sourced by them).
# They expect $work (the program's working folder, its output in $work/out.txt) and, once
# the program runs, $pid.

fail() {
    echo "FAILED: $*"
    [ -f "$work/out.txt" ] && tail -30 "$work/out.txt"
    exit 1
}

# Sets $window to the program's window. GLFW keeps a hidden helper window besides the real
# one: only a mapped window takes keys.
find_window() {
    window=""
    tries=0
    while [ -z "$window" ]; do
        window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
        tries=$((tries + 1))
        [ -n "$window" ] || [ "$tries" -lt 100 ] || fail "no window"
        [ -n "$window" ] || sleep 0.1
    done
}

# Types keys into the window and waits for the program to end; its status must be 0 and,
# as after every normal exit, the display must have found no resource left undestroyed.
# The quitting key's release may find the window already closed, so xdotool's own status
# says nothing: a key that did not arrive shows as a program that does not end.
finish() {
    xdotool key --window "$window" "$@" 2>/dev/null || true
    tries=0
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -ge 200 ]; then
            kill "$pid"
            fail "still running 20 seconds after the keys"
        fi
        sleep 0.1
    done
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    if grep -q "resources not destroyed" "$work/out.txt"; then
        fail "resources left at exit: $(grep "resources not destroyed" "$work/out.txt")"
    fi
}
