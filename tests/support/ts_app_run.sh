# Pieces of the tests that run a program of ours as its own process (sourced by them, after
# `set -eu`). begin_app_run sets a run up; the rest expect $work (the program's working
# folder) and, once the program runs, $pid.

# The time factor: every wait of the tests is written for a quiet machine of 8 cores and a
# Release build, and multiplied by ZOLVANE_TEST_TIME_FACTOR, which ctest gives every test from
# the machine it runs on (tests/support/ts_time_factor.cmake); 1 outside ctest.
# scaled <seconds>: the seconds times the factor, rounded up to whole seconds.
scaled() {
    awk -v seconds="$1" -v factor="${ZOLVANE_TEST_TIME_FACTOR:-1}" 'BEGIN {
        if (factor !~ /^[0-9]*[.]?[0-9]+$/ || factor <= 0) {
            print "scaled; ZOLVANE_TEST_TIME_FACTOR is no number above 0 (" factor ")" > "/dev/stderr"
            exit 1
        }
        whole = int(seconds * factor)
        print (whole < seconds * factor ? whole + 1 : whole)
    }'
}

# deadline <seconds>: the moment (in the seconds since boot of /proc/uptime) the seconds times
# the factor from now. passed <moment> holds once it has come. A wait takes the time it is
# given, however long its looks at what it waits for take on a busy machine.
deadline() {
    awk -v seconds="$(scaled "$1")" '{ printf "%.2f\n", $1 + seconds }' /proc/uptime
}

passed() {
    awk -v moment="$1" '{ exit !($1 >= moment) }' /proc/uptime
}

# A script of rows: each row is a function row_<name>, whose first line ends in its time on a
# quiet machine of 8 cores in a Release build and in the sanitizer build, as
# `row_sighup() { # 5 s, 4 s sanitized`. ctest runs each row as a test of its own,
# <table>.<name> with - for _ (demo_ends.sighup), which tests/CMakeLists.txt
# (zolvane_add_rows) finds in the script, and bounds by those times.
# run_rows [<name>]: runs the row of that name (with - or _), or every row in the order the
# script has them; $row_name is the name of the row that runs (with -).
run_rows() {
    rows="$(sed -n 's/^row_\([a-z0-9_]*\)() {.*/\1/p' "$0")"
    if [ -n "${1:-}" ]; then
        wanted="$(echo "$1" | tr - _)"
        echo "$rows" | grep -qxF -- "$wanted" || fail "$(basename "$0") has no row $1, only: $(echo $rows | tr _ -)"
        rows="$wanted"
    fi
    for run_row in $rows; do
        row_name="$(echo "$run_row" | tr _ -)"
        "row_$run_row"
    done
}

# begin_app_run [window]: $top, a fresh temporary folder, and a trap that ends, however the
# script ends (a failed check, ^C, a timeout's signal), every process the script started and
# their own (the program, its log readers, an X server of its own), then removes $top. Left
# running, a program would draw on the X server the tests share and take the keys of the
# tests after it.
# "window": the program opens a window. It unloads the GL driver before the leak check then,
# so the driver's allocations lose their names: the leak check is off (leaks of our own are
# checked by the in-process tests).
begin_app_run() {
    # A factor that is no number ends the script here, not at its first wait.
    scaled 1 > /dev/null
    if [ "${1:-}" = window ]; then
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        export ASAN_OPTIONS
    fi
    top="$(mktemp -d)"
    trap end_app_run EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# The trap of begin_app_run. A process is asked to end (SIGTERM), and made to (SIGKILL) if it
# is still there 5 seconds (times the factor) later. All of them are found before the first
# goes: one that lost its parent would no longer be found below the script.
end_app_run() {
    run_status=$?
    set +e
    trap - EXIT HUP INT TERM
    if [ -d "${top:-}" ]; then
        release_sent_keys
        processes_below > "$top/.left"
        # shellcheck disable=SC2046
        left="$(still_running $(cat "$top/.left"))"
        if [ -n "$left" ]; then
            [ "$run_status" -eq 0 ] ||
                echo "ending what the test left running:$(ps -o pid=,comm= -p "$(echo $left | tr ' ' ,)" |
                    awk '{ printf " %s (%s)", $1, $2 }')"
            # shellcheck disable=SC2086
            kill -TERM $left 2> /dev/null
            # shellcheck disable=SC2086
            kill -CONT $left 2> /dev/null
            grace_end="$(deadline 5)"
            while [ -n "$left" ] && ! passed "$grace_end"; do
                sleep 0.1
                left="$(still_running $left)"
            done
            # shellcheck disable=SC2086
            [ -z "$left" ] || kill -KILL $left 2> /dev/null
        fi
        chmod -R u+w "$top" 2> /dev/null
        rm -rf "$top"
    fi
    exit "$run_status"
}

# The processes below this shell, one a line (ps itself among them), those that have ended
# and wait for their parent to hear of it left out.
processes_below() {
    ps -eo pid=,ppid=,stat= | awk -v root="$$" '
        { parent[$1] = $2; state[$1] = $3 }
        END {
            for (p in parent) {
                if (state[p] ~ /^Z/)
                    continue
                for (q = parent[p]; q in parent && q != root; q = parent[q]) {}
                if (q == root)
                    print p
            }
        }'
}

# Those of the processes given that have not ended.
still_running() {
    [ "$#" -eq 0 ] || ps -o pid=,stat= -p "$(echo "$@" | tr ' ' ',')" 2> /dev/null | awk '$2 !~ /^Z/ { printf "%s ", $1 }'
}

# Starts an X server of the script's own with one screen of that size ("<w>x<h>x<depth>"), and
# Xvfb's options after it, and makes it DISPLAY; $x_server is its process, its output is in
# $top/x-server.log. The server takes a display number no other
# server has (-displayfd), so that runs side by side never pick the same; it goes with the
# script. -noreset: it must not start over (and refuse connections) when its last client
# goes, between two programs.
start_x_server() {
    rm -f "$top/x-display"
    x_screen="$1"
    shift
    Xvfb -displayfd 3 -screen 0 "$x_screen" -nolisten tcp -noreset "$@" 3> "$top/x-display" > "$top/x-server.log" 2>&1 &
    x_server=$!
    server_deadline="$(deadline 10)"
    until [ -s "$top/x-display" ]; do
        kill -0 "$x_server" 2> /dev/null || fail "the X server did not start: $(cat "$top/x-server.log")"
        ! passed "$server_deadline" || fail "no X server after $(scaled 10) seconds"
        sleep 0.1
    done
    DISPLAY=":$(cat "$top/x-display")"
    export DISPLAY
}

# The program's output is in $out_log ($work/out.txt unless set), its errors in $err_log
# when set; $label names the case at hand.
fail() {
    echo "FAILED: ${label:+($label) }$*"
    [ -f "${out_log:-${work:-}/out.txt}" ] && tail -30 "${out_log:-${work:-}/out.txt}"
    [ -n "${err_log:-}" ] && [ -f "$err_log" ] && cat "$err_log"
    exit 1
}

# exec_line_by_line <command...>: runs the command (in place of the shell) with the standard
# output of every program behind it written out a line at a time, as on a terminal, so that
# a test can wait for the line that shows a step happened: into a pipe or a file the C
# library holds it back until its buffer is full. The wrappers a test puts in front of the
# program pass the environment on. ASan asks to be the first library loaded; this one
# replaces nothing of what it checks.
exec_line_by_line() {
    [ -n "${line_buffer_library:-}" ] ||
        line_buffer_library="$(env -u LD_PRELOAD stdbuf -oL sh -c 'echo "$LD_PRELOAD"')"
    LD_PRELOAD="$line_buffer_library${LD_PRELOAD:+ $LD_PRELOAD}" _STDBUF_O=L \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" exec "$@"
}

# The lines of the program's output ($out_log, or $work/out.txt) that match the pattern
# (grep -E).
count_lines() {
    counted="$(grep -cE -- "$1" "${out_log:-$work/out.txt}" 2> /dev/null)" || true
    echo "${counted:-0}"
}

# Waits (20 seconds at most, times the factor, as every wait here, or the seconds $4) until the
# program's output holds more than $2 lines that match the pattern $1; the program must not end
# before. $3 says what the line shows, for the failure.
wait_for_line() {
    line_deadline="$(deadline "${4:-20}")"
    until [ "$(count_lines "$1")" -gt "$2" ]; do
        kill -0 "$pid" 2> /dev/null || fail "the program ended before a line that shows $3"
        ! passed "$line_deadline" || fail "no line that shows $3 after $(scaled "${4:-20}") seconds"
        sleep 0.1
    done
}

# The line P prints: the time the program plays.
printed_time_line='^\[log\]\[onKeyDown\], [0-9.]+$'

# Presses P in the program's window and waits for the time it prints: events are handled in
# the order they come, so the program has handled every key and click sent before, $1. Sets
# $printed_time. The program's output must go out line by line (exec_line_by_line).
handled() {
    printed="$(count_lines "$printed_time_line")"
    xdotool windowfocus --sync "$window" 2> /dev/null || true
    xdotool key p 2> /dev/null || true
    wait_for_line "$printed_time_line" "$printed" "$1 was handled"
    printed_time="$(grep -E -- "$printed_time_line" "${out_log:-$work/out.txt}" | tail -n 1 | sed 's/.*, //')"
}

# Sets $window to the program's window. GLFW keeps a hidden helper window besides the real
# one: only a mapped window takes keys.
find_window() {
    window=""
    window_deadline="$(deadline 10)"
    while [ -z "$window" ]; do
        window="$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | head -n 1)"
        [ -n "$window" ] || ! passed "$window_deadline" || fail "no window after $(scaled 10) seconds"
        [ -n "$window" ] || sleep 0.1
    done
}

# Waits (60 seconds at most, times the factor) for the program to reach its frame loop: the
# line "---" in its output, file $1. The program must not end before.
wait_for_frame_loop() {
    loop_deadline="$(deadline 60)"
    until grep -q -- "^---" "$1" 2> /dev/null; do
        kill -0 "$pid" 2> /dev/null || fail "the program ended before its frame loop"
        ! passed "$loop_deadline" || fail "no frame loop after $(scaled 60) seconds"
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
        xdotool key --window "$window" "$@" 2> /dev/null || true
    fi
    wait_for_end "$expected"
}

# xdotool types into the focused window through the server's own keyboard: when the window
# closes between a key's press and its release, xdotool stops with the key still down, and
# the server repeats it into the next program's window.
release_sent_keys() {
    if [ -n "${sent_keys:-}" ]; then
        # shellcheck disable=SC2086
        xdotool keyup $sent_keys 2> /dev/null || true
        sent_keys=""
    fi
}

# Waits (20 seconds at most, times the factor) for the program to end by itself, whatever its
# status: $status. One that does not is left to the trap of begin_app_run, which ends it with
# all it started.
wait_for_exit() {
    exit_deadline="$(deadline 20)"
    while kill -0 "$pid" 2> /dev/null; do
        ! passed "$exit_deadline" || fail "still running $(scaled 20) seconds later"
        sleep 0.1
    done
    release_sent_keys
    status=0
    wait "$pid" || status=$?
}

# Waits as wait_for_exit does, for the status given.
wait_for_end() {
    wait_for_exit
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
