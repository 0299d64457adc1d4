#!/bin/sh
# Plays the demo in the X server of the test command from copies of the data folder and ends
# each run some other way than Escape: a failure while it plays, the end of the music after
# the program was stopped, SIGHUP with the terminal's pipe gone, the X server gone while it
# plays, during Alt+Enter, while its window is made and as it ends, a file size limit at the
# write-back, a dump into a full disk and into a read-only folder, a dump whose writer gets no
# thread, a dump whose window is resized and made full screen, ended by SIGTERM. Each row
# checks the status, the line on standard error and the checksum of every file of the
# author's before and after: the edit made while it played is saved, nothing else changes.
#
# A row is a function row_<name> (a test of its own, demo_ends.<name> with - for _; its first
# line ends in its quiet times: tests/support/ts_app_run.sh, run_rows). `fresh "<label>"
# <width> <height>` makes its copy (then dump_setup for a dump), and the row breaks or
# prepares what it is about; `start [<command> <arguments>...]` starts the program behind that
# command, `playing` waits for its frame loop and window; the row acts (type_keys,
# edit_the_start), and where a step must have happened before the next, it waits for the line
# of the program's output that shows it (handled, wait_for_line), never for a fixed time;
# `ended <status> "<line on standard error>" <the files that change>...` checks the end, and
# the row's own checks follow (start_saved). A row that fails ends the script, and with it
# every process the script started.
# usage: demo_ends.sh <demo program> <data folder> [<row>]: the row named, or all of them
set -eu
app="$1"
data="$2"

. "$(dirname "$0")/../support/ts_app_run.sh"
begin_app_run window
work="$top/work"
logs="$top/logs"
mkdir "$logs"
out_log="$logs/out.txt"
err_log="$logs/err.txt"

# The X server of the test command; a row may start one of its own (start_x_server).
shared_display="${DISPLAY:-}"
x_server=""

# lose_x_server <signal>: the row's own X server goes, by that signal (a stopped one goes on
# first to take it).
lose_x_server() {
    kill "-$1" "$x_server"
    kill -CONT "$x_server" 2>/dev/null || true
    wait "$x_server" 2>/dev/null || true
    x_server=""
}

# A fresh copy for the row $1, the setup as the author's local one, starting at 20 s in a
# window of $2 x $3 pixels, every effect switched off: the rows are about how a run ends, and
# the loading is quick then. The X server of the row before, if it had one, goes.
fresh() {
    label="$1"
    [ -z "$x_server" ] || lose_x_server TERM
    DISPLAY="$shared_display"
    row_start="$(date +%s)"
    rm -rf "$work"
    mkdir "$work"
    cp -R "$data"/. "$work"/
    rm -f "$work/setup.local.xml"
    sed -i 's/inactive="0"/inactive="1"/' "$work"/script/*.xml
    sed -e 's/<time start="[^"]*"/<time start="20.00"/' \
        -e "s/width=\"[0-9]*\" height=\"[0-9]*\"/width=\"$2\" height=\"$3\"/" \
        "$work/setup.xml" > "$work/setup.local.xml"
    grep -q '<time start="20.00"' "$work/setup.local.xml" || fail "the setup has no start to change"
    grep -q "width=\"$2\" height=\"$3\"" "$work/setup.local.xml" || fail "the setup has no size to change"
}

# A setup that dumps $1 seconds at 30 frames a second into frames/ (no music: a dump plays
# none), starting at 20 s as the others do (a dump's clock starts at 0 all the same).
dump_setup() {
    cat > "$work/setup.local.xml" <<SETUP
<demo>
	<time start="20.00" length="$1"/>
	<display width="320" height="180"/>
	<dump name="frames/shot.png" fps="30"/>
</demo>
SETUP
    mkdir -p "$work/frames"
}

# Starts the program in the copy behind the command given (none: as it is). Its output goes
# through pipes, so that a file size limit does not hold the log back and a row can take the
# reader away: standard output to out.txt, a line at a time, errors to err.txt.
start() {
    checksums "$work" > "$logs/before.txt"
    rm -f "$logs/out.fifo" "$logs/err.fifo" "$out_log" "$err_log"
    mkfifo "$logs/out.fifo" "$logs/err.fifo"
    cat "$logs/out.fifo" > "$out_log" &
    out_reader=$!
    cat "$logs/err.fifo" > "$err_log" &
    err_reader=$!
    (cd "$work" && exec_line_by_line "$@" "$app" > "$logs/out.fifo" 2> "$logs/err.fifo") &
    pid=$!
}

# Waits for the frame loop (the line "---") and the window.
playing() {
    wait_for_frame_loop "$out_log"
    find_window
}

# Types into the program's window through the server's own keyboard, which keys with a
# modifier need: xdotool key --window sends events that carry none.
type_keys() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool "$@" 2>/dev/null || true
}

# The author's edit: Alt+T makes 0 the start (it was 20), and the time goes back to it: the
# time that P prints next is before 20 s.
edit_the_start() {
    type_keys keydown alt key t keyup alt
    handled "the edit of the start"
    awk -v time="$printed_time" 'BEGIN { exit !(time < 20) }' ||
        fail "the time is $printed_time after the edit of the start"
}

# Tab shows the editor, which prints "key tab".
show_the_editor() {
    shown="$(count_lines '^key tab$')"
    type_keys key Tab
    wait_for_line '^key tab$' "$shown" "the editor shown"
}

# Waits for the end, with status $1, and for the program's output.
ended_with() {
    wait_for_end "$1"
    wait "$out_reader" "$err_reader" 2>/dev/null || true
    grep -q "terminate called" "$out_log" "$err_log" && fail "the exception was not caught"
    return 0
}

# Standard error must be the line $1, or empty.
errors_are() {
    [ "$(cat "$err_log")" = "$1" ] || fail "standard error is '$(cat "$err_log")', not '$1'"
}

# Sets $changed to the files that changed (or came or went) since the start, each followed by
# a space; a dump's frames are the program's own.
find_changed() {
    checksums "$work" > "$logs/after.txt"
    changed="$(diff "$logs/before.txt" "$logs/after.txt" | sed -n 's/^[<>] [0-9a-f]*  //p' | grep -v '^\./frames/' |
        sort -u | tr '\n' ' ')"
}

# The files that changed (or came or went) must be exactly those named.
changed_are() {
    find_changed
    expected=""
    [ "$#" -eq 0 ] || expected="$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')"
    [ "$changed" = "$expected" ] || fail "changed: '$changed', not '$expected'"
    echo "$label: status $status $(cat "$err_log") ($(($(date +%s) - row_start)) s)"
}

# All three, for status $1, the line $2 and the files after them.
ended() {
    ended_with "$1"
    errors_are "$2"
    shift 2
    changed_are "$@"
}

start_saved() {
    grep -q '<time start="0.00"' "$work/setup.local.xml" || fail "the edit of the start was not saved"
}

# Waits (20 seconds at most, times the factor) for the program and its readers to end,
# whatever its status: $status.
ended_any() {
    wait_for_exit
    wait "$out_reader" "$err_reader" 2>/dev/null || true
}

# A failure while it plays: Terrain's scene file is gone and the script has it switched off;
# after an edit the author switches it on in the editor (its box's menu), and its set-up
# fails. The edits are written back, the switch among them, and the status says it failed.
row_failure_while_playing() { # 7 s, 5 s sanitized
    fresh "failure while it plays" 1280 720
    rm "$work/terrain/terrain.q3d"
    start
    playing
    edit_the_start
    show_the_editor
    # Terrain's title bar on the timeline (its span at 10 pixels a second, the boxes above it),
    # then the first entry of the menu that opens under the pointer.
    type_keys mousemove --window "$window" 410 627 click 3
    handled "the click on Terrain's title bar"
    type_keys mousemove --window "$window" 432 637 click 1
    ended 1 "File terrain/terrain.q3d not found!" ./setup.local.xml ./script/Terrain.Terrain.xml
    start_saved
    grep -q '<option inactive="0"' "$work/script/Terrain.Terrain.xml" || fail "the switch was not saved"
}

# While the music plays it is the demo's time. The program is stopped for 3 s (SIGSTOP), and
# the music with it: after SIGCONT the time P prints is the music's (printed beside it), not 3 s
# past it, and the programme ends when the music does, at its length. Nothing was edited: nothing
# is written.
row_stopped_keeps_music() { # 17 s, 16 s sanitized
    fresh "stopped for 3 s, the time keeps with the music" 320 180
    sed -i 's/<time start="20.00"/<time start="52.00"/' "$work/setup.local.xml"
    start
    playing
    kill -STOP "$pid"
    sleep 3
    kill -CONT "$pid"
    music_line='^\[log\]\[onKeyDown\], music [0-9.]+$'
    heard="$(count_lines "$music_line")"
    handled "the key after the stop"
    wait_for_line "$music_line" "$heard" "the music's position"
    music_time="$(grep -E -- "$music_line" "$out_log" | tail -n 1 | sed 's/.* //')"
    awk -v t="$printed_time" -v m="$music_time" 'BEGIN { d = t - m; exit !(d < 0.1 && d > -0.1 && t > 52) }' ||
        fail "the time is $printed_time, the music at $music_time"
    # The music plays its last 9.5 s in its own time, however busy the machine is.
    wait_for_line 'Quarnel; the music ended at' 0 "the end of the music" 60
    ended 0 ""
    length="$(sed -n 's/.*<time [^>]*length="\([0-9.]*\)".*/\1/p' "$work/setup.local.xml")"
    ended_at="$(sed -n 's/.*Quarnel; the music ended at \([0-9.]*\) s.*/\1/p' "$out_log")"
    awk -v t="$ended_at" -v l="$length" 'BEGIN { d = t - l; exit !(t != "" && d < 0.1 && d > -0.1) }' ||
        fail "the music of $length s ended at $ended_at s of the demo"
}

# SIGHUP from a closed terminal ends the run as Escape does: the reader of its output is
# gone before, and a second SIGHUP follows, as a shell sends one to its jobs.
row_sighup() { # 5 s, 4 s sanitized
    fresh "SIGHUP" 320 180
    start
    playing
    edit_the_start
    kill "$out_reader"
    kill -HUP "$pid"
    kill -HUP "$pid" 2>/dev/null || true
    ended 0 "" ./setup.local.xml
    start_saved
}

# The X server goes away while it plays (a logout, a server that crashed): the run ends as
# after a failure, the edit saved, instead of Xlib's exit without it. The row has an X server
# of its own to lose.
row_x_lost() { # 5 s, 4 s sanitized
    fresh "the X server goes away" 320 180
    start_x_server 640x480x24
    start
    playing
    edit_the_start
    lose_x_server TERM
    ended 1 "The connection to the X server $DISPLAY was lost" ./setup.local.xml
    start_saved
}

# The X server goes away just after Alt+Enter was handled, while the window is closed and
# made again for full screen and in the first frames after: the run ends as after a failure
# while it plays, the edit saved, and the window is not made on the dead connection (the GL
# driver would crash on it, or draw a frame of any size). $1: the seconds from the key's
# handling to the loss.
x_lost_during_alt_enter() {
    fresh "the X server goes away during Alt+Enter, $1 s after the key" 320 180
    start_x_server 640x480x24
    start
    playing
    edit_the_start
    toggles="$(count_lines 'DisplayGLFW - ALT[+]ENTER')"
    type_keys keydown alt key Return keyup alt
    wait_for_line 'DisplayGLFW - ALT[+]ENTER' "$toggles" "Alt+Enter handled"
    sleep "$1"
    lose_x_server KILL
    ended 1 "The connection to the X server $DISPLAY was lost" ./setup.local.xml
    start_saved
}
row_x_lost_alt_enter_0ms() { # 5 s, 4 s sanitized
    x_lost_during_alt_enter 0
}
row_x_lost_alt_enter_10ms() { # 5 s, 5 s sanitized
    x_lost_during_alt_enter 0.01
}
row_x_lost_alt_enter_30ms() { # 5 s, 5 s sanitized
    x_lost_during_alt_enter 0.03
}
row_x_lost_alt_enter_100ms() { # 5 s, 5 s sanitized
    x_lost_during_alt_enter 0.1
}
row_x_lost_alt_enter_300ms() { # 5 s, 5 s sanitized
    x_lost_during_alt_enter 0.3
}

# The X server goes away while the window is made, from the moment the program connected
# (the server's audit says so) on: the GL driver would crash on the dead connection. The run
# ends with the line and status 1 and, before the frame loop, writes nothing; a loss that comes
# later on a fast machine is one while it plays. $1: the seconds from the connection to the
# loss.
x_lost_while_the_window_is_made() {
    fresh "the X server goes away while the window is made, $1 s after it connected" 320 180
    start_x_server 640x480x24 -audit 4
    start
    connect_deadline="$(deadline 20)"
    until grep -q "client [0-9]* connected" "$top/x-server.log"; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before it connected"
        ! passed "$connect_deadline" || fail "no connection after $(scaled 20) seconds"
        sleep 0.01
    done
    sleep "$1"
    lose_x_server KILL
    ended_with 1
    errors_are "The connection to the X server $DISPLAY was lost"
    if grep -q -- "^---" "$out_log"; then
        find_changed
        [ -z "$changed" ] || [ "$changed" = "./setup.local.xml " ] || fail "changed: '$changed'"
        echo "$label: status $status $(cat "$err_log"), in the frame loop ($(($(date +%s) - row_start)) s)"
    else
        changed_are
    fi
}
row_x_lost_window_made_0ms() { # 3 s, 2 s sanitized
    x_lost_while_the_window_is_made 0
}
row_x_lost_window_made_50ms() { # 4 s, 2 s sanitized
    x_lost_while_the_window_is_made 0.05
}
row_x_lost_window_made_200ms() { # 3 s, 2 s sanitized
    x_lost_while_the_window_is_made 0.2
}
row_x_lost_window_made_500ms() { # 4 s, 3 s sanitized
    x_lost_while_the_window_is_made 0.5
}

# The X server goes away as the run ends (SIGTERM): lost in the last frames, the run ends as
# after a failure while it plays; lost once the frame loop ended, where the window closes, the
# write-back before was whole and the end is a normal one, with the line all the same; gone
# after the program ended, nothing is said. The edit is saved every time. $1: the seconds from
# SIGTERM to the loss.
x_lost_as_the_run_ends() {
    fresh "the X server goes away as the run ends, $1 s after SIGTERM" 320 180
    start_x_server 640x480x24
    start
    playing
    edit_the_start
    kill -TERM "$pid"
    sleep "$1"
    lose_x_server KILL
    ended_any
    grep -q "terminate called" "$out_log" "$err_log" && fail "the exception was not caught"
    if grep -q "Quarnel; asked to stop by SIGTERM" "$out_log"; then
        [ "$status" -eq 0 ] || fail "exit status $status after the frame loop ended, not 0"
        [ -z "$(cat "$err_log")" ] || errors_are "The connection to the X server $DISPLAY was lost"
    else
        [ "$status" -eq 1 ] || fail "exit status $status, lost in the frame loop, not 1"
        errors_are "The connection to the X server $DISPLAY was lost"
    fi
    changed_are ./setup.local.xml
    start_saved
}
row_x_lost_ending_0ms() { # 7 s, 4 s sanitized
    x_lost_as_the_run_ends 0
}
row_x_lost_ending_20ms() { # 6 s, 6 s sanitized
    x_lost_as_the_run_ends 0.02
}
row_x_lost_ending_50ms() { # 5 s, 5 s sanitized
    x_lost_as_the_run_ends 0.05
}
row_x_lost_ending_100ms() { # 5 s, 6 s sanitized
    x_lost_as_the_run_ends 0.1
}

# A run whose frame loop hangs: its X server of its own is stopped (SIGSTOP), and every call
# the program makes to it waits. A request to stop waits with it; a second SIGINT or SIGTERM
# ends the program at once. A job of a script starts with SIGINT ignored, which the program
# keeps (as under nohup): these runs start with it as a terminal's job has it.
# The number of the signal named (HUP, INT or TERM).
signal_number() {
    case "$1" in
    HUP) echo 1 ;;
    INT) echo 2 ;;
    TERM) echo 15 ;;
    esac
}
# taken <signal>: waits until the program has taken the signal sent to it (none of its
# threads holds it pending any more), so that the next one is one more, not the same.
taken() {
    bit=$((1 << ($(signal_number "$1") - 1)))
    pending_deadline="$(deadline 10)"
    while :; do
        pending="$(sed -n 's/^ShdPnd:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)"
        [ -n "$pending" ] && [ $((0x$pending & bit)) -ne 0 ] || break
        ! passed "$pending_deadline" || fail "SIG$1 still pending after $(scaled 10) seconds"
        sleep 0.1
    done
}
# hung <signal>...: sends each in turn, taken before the next, to a program whose X server is
# stopped.
hung() {
    for signal in "$@"; do
        kill "-$signal" "$pid"
        taken "$signal"
    done
}

# A row named $1 on an X server of its own that stops after an edit of the start, so that the
# program hangs in its frame loop.
hang_after_an_edit() {
    fresh "$1" 320 180
    start_x_server 640x480x24
    start env --default-signal=INT
    playing
    edit_the_start
    kill -STOP "$x_server"
}

# SIGINT asks to stop; SIGHUP after it, twice, changes nothing. Once the server goes on, the
# run ends as on Escape.
row_hang_sigint_then_sighup() { # 7 s, 5 s sanitized
    hang_after_an_edit "SIGINT, then SIGHUP twice, while it hangs"
    hung INT HUP HUP
    kill -0 "$pid" 2>/dev/null || fail "it ended while its X server was stopped"
    kill -CONT "$x_server"
    ended 0 "" ./setup.local.xml
    start_saved
    lose_x_server TERM
}

# A second SIGINT or SIGTERM ($1) ends it at once, killed by that signal (status 128 + its
# number), with one line. Killed in the frame loop it has written nothing; killed where it
# closes the window (which waits for the server too) it has written back: each file is the old
# one or the new, whole, and no temporary is left.
twice_while_it_hangs() {
    hang_after_an_edit "SIG$1 twice while it hangs"
    hung "$1"
    kill "-$1" "$pid"
    ended_with $((128 + $(signal_number "$1")))
    errors_are "Ended at once by SIG$1, asked to stop a second time: the files not yet written back keep what they held."
    find_changed
    [ -z "$changed" ] || [ "$changed" = "./setup.local.xml " ] || fail "changed: '$changed'"
    [ -z "$changed" ] || start_saved
    [ -z "$(find "$work" -name '.zlv-write-*')" ] || fail "a temporary is left: $(find "$work" -name '.zlv-write-*')"
    echo "$label: status $status $(cat "$err_log") ($(($(date +%s) - row_start)) s)"
    lose_x_server TERM
}
row_hang_sigint_twice() { # 5 s, 5 s sanitized
    twice_while_it_hangs INT
}
row_hang_sigterm_twice() { # 5 s, 5 s sanitized
    twice_while_it_hangs TERM
}

# Over the process's file size limit a write fails as on a full disk: the program is not
# killed, the files that fit are written, the others stay as they were and are named.
row_file_size_limit() { # 4 s, 5 s sanitized
    fresh "file size limit" 320 180
    # Only the setup is changed, so only it is written: a limit below its size fails it, and
    # the scripts, which the run did not change, are not touched.
    limit=64
    [ "$(wc -c < "$work/setup.local.xml")" -gt "$limit" ] || fail "the setup is not larger than $limit bytes"
    start prlimit --fsize="$limit" --
    playing
    edit_the_start
    type_keys key Escape
    ended 2 "The edits are not all saved: 1 file could not be written, the log says why."
    grep -q "could not write the file (./setup.local.xml): File too large" "$out_log" || fail "the setup is not named"
    grep -q "effect::save" "$out_log" && fail "a script the run did not change was written"
    [ -z "$(find "$work" -name '.zlv-write-*')" ] || fail "a temporary is left: $(find "$work" -name '.zlv-write-*')"
}

# A dump into a disk that fills stops at the first frame that does not fit, as a failed save:
# the frames before it are all there, none after, and the setup, which the run did not change,
# is not written.
row_dump_full_disk() { # 2 s, 4 s sanitized
    if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
        echo "SKIPPED the dump into a full disk: mounting a small file system needs root and a mount namespace"
        return 0
    fi
    fresh "dump into a full disk" 320 180
    dump_setup 20
    start unshare --mount sh -c 'mount -t tmpfs -o size=64k tmpfs frames && "$0"; status=$?; ls frames > frames.txt; exit $status'
    ended_with 2
    first="$(sed -n 's/^The dump stopped, a frame could not be written: No space left on device (frames\/shot\.\([0-9]*\)\.png)$/\1/p' "$err_log")"
    [ -n "$first" ] || fail "standard error: $(cat "$err_log")"
    frames="$(cat "$work/frames.txt")"
    rm "$work/frames.txt"
    expected_frames=""
    n=0
    while [ "$n" -lt "$(expr "$first" + 0)" ]; do
        expected_frames="$expected_frames$(printf 'shot.%06d.png' "$n") "
        n=$((n + 1))
    done
    [ "$n" -gt 0 ] || fail "not even the first frame fitted"
    [ "$(echo $frames) " = "$expected_frames" ] || fail "the frames are not those before $first: $(echo $frames)"
    changed_are
}

# A dump into a folder it cannot write stops at its first frame. Root writes whatever the
# mode says; a read-only mount stops it too.
row_dump_read_only() { # 2 s, 3 s sanitized
    fresh "dump into a read-only folder" 320 180
    dump_setup 20
    if [ "$(id -u)" -ne 0 ]; then
        chmod a-w "$work/frames"
        start
        cause="Permission denied"
    elif unshare --mount true 2>/dev/null; then
        start unshare --mount sh -c 'mount --bind frames frames && mount -o remount,bind,ro frames && exec "$0"'
        cause="Read-only file system"
    else
        echo "SKIPPED the dump into a read-only folder: root without mount namespaces, no folder refuses writes"
        return 0
    fi
    ended 2 "The dump stopped, a frame could not be written: $cause (frames/shot.000000.png)"
    [ -z "$(ls "$work/frames")" ] || fail "frames were written: $(ls "$work/frames")"
    chmod u+w "$work/frames" 2>/dev/null || true
}

# A dump whose writer cannot start a thread (no process left to the user) is refused at the
# start with a line that says so, not ended by std::terminate. Root has no such limit: the
# row runs as nobody then.
row_dump_without_a_thread() { # 1 s, 1 s sanitized
    fresh "dump without a thread for its writer" 320 180
    dump_setup 20
    if [ "$(id -u)" -ne 0 ]; then
        start prlimit --nproc=1 --
    elif setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
        # The build may lie in a folder only root may enter (a clone in a private temporary
        # folder): that user runs a copy of the program in ours.
        prepare_user
        chmod a+rx "$work"
        own_app="$app"
        app="$user_app"
        start setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit --nproc=1 --
        app="$own_app"
    else
        echo "SKIPPED the dump without a thread: root cannot become an ordinary user here"
        return 0
    fi
    ended 1 "setup.local.xml: FrameWriterPool; could not start a thread to write the frames: Resource temporarily unavailable"
}

# Waits (30 seconds at most, times the factor) for the dump's frame $1.
frame_written() {
    frame_deadline="$(deadline 30)"
    until [ -f "$work/frames/$(printf 'shot.%06d.png' "$1")" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the dump ended before frame $1"
        ! passed "$frame_deadline" || fail "no frame $1 after $(scaled 30) seconds"
        sleep 0.05
    done
}

# The number of the dump's last frame.
last_frame() {
    ls "$work/frames" | tail -n 1 | sed 's/^shot\.0*\([0-9][0-9]*\)\.png$/\1/'
}

# Every frame of a dump has its first size while the window is made smaller and odd, then
# full screen: the frames are scaled from the window. SIGTERM ends the dump as Escape does,
# the edit made meanwhile saved.
row_dump_resized_then_sigterm() { # 5 s, 7 s sanitized
    fresh "resized while dumping, then SIGTERM" 320 180
    dump_setup 500
    start
    playing
    edit_the_start
    frame_written 5
    xdotool windowsize "$window" 200 101
    frame_written $(($(last_frame) + 10))
    type_keys keydown alt key Return keyup alt
    frame_written $(($(last_frame) + 10))
    kill -TERM "$pid"
    ended 0 "" ./setup.local.xml
    start_saved
    count="$(ls "$work/frames" | wc -l)"
    [ "$count" -eq "$(($(last_frame) + 1))" ] || fail "$count frames up to $(last_frame): the sequence has a hole"
    # The width and height in the PNG header of every fifth frame and of the last.
    for n in $(seq 0 5 $((count - 1))) $((count - 1)); do
        frame="$work/frames/$(printf 'shot.%06d.png' "$n")"
        size="$(od -An -tu1 -j16 -N8 "$frame" | tr -s ' ' | sed 's/^ //')"
        [ "$size" = "0 0 1 64 0 0 0 180" ] || fail "$(basename "$frame") has the size bytes $size, not 320x180"
    done
    grep -q "the window is 200x101 while dumping: the frames stay 320x180" "$out_log" || fail "the smaller window was not said"
    grep -q "DisplayGLFW - ALT+ENTER" "$out_log" || fail "the window did not go full screen"
    grep "while dumping" "$out_log" | grep -qv "200x101" || fail "the full screen was not said"
}

run_rows "${3:-}"
echo "run ends passed"
