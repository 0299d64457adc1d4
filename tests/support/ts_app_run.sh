# Pieces of the tests that run a program of ours as its own process (sourced by them).
# They expect $work (the program's working folder) and, once the program runs, $pid.

# The program's output is in $out_log ($work/out.txt unless set), its errors in $err_log
# when set; $label names the case at hand.
fail() {
    echo "FAILED: ${label:+($label) }$*"
    [ -f "${out_log:-$work/out.txt}" ] && tail -30 "${out_log:-$work/out.txt}"
    [ -n "${err_log:-}" ] && [ -f "$err_log" ] && cat "$err_log"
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

# Waits (60 seconds at most) for the program to reach its frame loop: the line "---" in its
# output, file $1. The program must not end before.
wait_for_frame_loop() {
    tries=0
    until grep -q -- "^---" "$1" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its frame loop"
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || fail "no frame loop after 60 seconds"
        sleep 0.1
    done
}

# Types keys into the window and waits for the program to end; its status must be 0 and,
# as after every normal exit, the display must have found no resource left undestroyed.
# The quitting key's release may find the window already closed, so xdotool's own status
# says nothing: a key that did not arrive shows as a program that does not end.
finish() {
    finish_with 0 "$@"
}

# The same, for the status given first.
finish_with() {
    expected="$1"
    shift
    sent_keys="$*"
    if [ "$#" -gt 0 ]; then
        xdotool key --window "$window" "$@" 2>/dev/null || true
    fi
    wait_for_end "$expected"
}

# Waits (20 seconds at most) for the program to end by itself with the status given.
wait_for_end() {
    tries=0
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -ge 200 ]; then
            kill "$pid"
            fail "still running 20 seconds later"
        fi
        sleep 0.1
    done
    # xdotool types into the focused window through the server's own keyboard: when the
    # window closes between a key's press and its release, xdotool stops with the key still
    # down, and the server repeats it into the next program's window.
    if [ -n "${sent_keys:-}" ]; then
        # shellcheck disable=SC2086
        xdotool keyup $sent_keys 2>/dev/null || true
        sent_keys=""
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq "$1" ] || fail "exit status $status, not $1"
    # After a normal end the display must have found no resource left undestroyed.
    if [ "$1" -eq 0 ] && grep -q "resources not destroyed" "${out_log:-$work/out.txt}"; then
        fail "resources left at exit: $(grep "resources not destroyed" "${out_log:-$work/out.txt}")"
    fi
}

# One line per file below the folder: its checksum and its name.
checksums() {
    (cd "$1" && find . -type f -exec md5sum {} + | sort -k 2)
}

# Runs as root make no permission tests: prepare_user gets $top ready for runs as an ordinary
# user (nobody) when the test runs as root, a copy of $app that user may run as $user_app, a
# home of its own with the X server's key; exec_as_user (in a subshell) then runs a command as
# that user. Not as root, both are the plain run. The folders that user works in must be its
# own (give_to_user).
prepare_user() {
    user_app="$app"
    [ "$(id -u)" -eq 0 ] || return 0
    chmod 755 "$top"
    cp "$app" "$top/user-app"
    user_app="$top/user-app"
    mkdir -p "$top/home"
    if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
        cp "$XAUTHORITY" "$top/home/xauth"
    fi
    chown -R nobody:nogroup "$top/home"
}

give_to_user() {
    [ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$@"
}

exec_as_user() {
    [ "$(id -u)" -eq 0 ] || exec "$@"
    HOME="$top/home" XAUTHORITY="$top/home/xauth" exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
}
