#!/bin/sh
# Runs the engine's test program in the X server of the test command, from copies of the data
# folder: as the data's own setup file says (music, window, editor shown with Tab, Escape to
# quit), dumping frames, to the end of the music, and in a folder where nothing can be written
# (read-only, or a disk that is full). The first three end with status 0 and write back what
# the run changed (M mutes the music), and only that; the last two with status 2, a line that
# says so, and every file as it was.
# A run is a function row_<name> (a test of its own, engine_app_run.<name> with - for _; its
# first line ends in its quiet times: tests/support/ts_app_run.sh, run_rows).
# usage: engine_app_run.sh <engine_app> <data folder> [<run>]: the run named, or all of them
set -eu
app="$1"
data="$2"

. "$(dirname "$0")/../support/ts_app_run.sh"
# Without the leak check, as for the demo (and SDL's D-Bus connection is never freed): the
# engine's own leaks are checked by its in-process runs, which keep the GL driver loaded.
begin_app_run window
work="$top/work"
logs="$top/logs"
mkdir "$work" "$logs"
out_log="$logs/out.txt"
err_log="$logs/err.txt"

# Starts the program in the work folder, behind the command given (none: as it is), and waits
# for the frame loop (the line "---"). Its output goes through pipes, so that a file size
# limit of the program does not hold it back: standard output to out.txt, a line at a time,
# errors to err.txt.
start() {
    rm -f "$logs/out.fifo" "$logs/err.fifo" "$logs/out.txt" "$logs/err.txt"
    mkfifo "$logs/out.fifo" "$logs/err.fifo"
    cat "$logs/out.fifo" > "$logs/out.txt" &
    cat "$logs/err.fifo" > "$logs/err.txt" &
    (cd "$work" && exec_line_by_line "$@" "$app" > "$logs/out.fifo" 2> "$logs/err.fifo") &
    pid=$!
    wait_for_frame_loop "$logs/out.txt"
    find_window
}

# A fresh copy of the data folder, its setup file as the local one.
fresh() {
    rm -rf "$work"
    mkdir "$work"
    cp -R "$data"/. "$work"/
    rm -f "$work"/script/*.xml "$work"/setup.local.xml
    cp "$work/setup.xml" "$work/setup.local.xml"
}

# As the data's own setup file says: Tab shows the editor, M mutes, Escape quits; the setup
# alone is written back.
row_as_set_up() { # 4 s, 5 s sanitized
    fresh
    # Temporaries that an earlier, killed write-back left behind go at the next one: old, and still
    # in the mode a temporary has while it is written.
    # (A folder nothing is written into keeps its own.)
    touch -d "1 hour ago" "$work/.zlv-write-Ab3dE9" "$work/script/.zlv-write-x1Y2z3"
    chmod 1400 "$work/.zlv-write-Ab3dE9" "$work/script/.zlv-write-x1Y2z3"
    start
    # Tab shows the editor, which prints "key tab"; M mutes; Escape quits.
    xdotool key --window "$window" Tab 2>/dev/null || true
    wait_for_line '^key tab$' 0 "the editor shown"
    finish M Escape
    # The engine's own log sink prints the console lines.
    grep -q '^\[log\]\[load\], effect::load: filename: script/test.Bars.xml' "$logs/out.txt" || fail "no log line"
    grep -q '<music filename="music.ogg" mute="on"/>' "$work/setup.local.xml" || fail "setup.local.xml not written back"
    [ ! -e "$work/script/test.Bars.xml" ] || fail "a script was made for an effect nobody changed"
    cmp -s "$work/setup.xml" "$data/setup.xml" || fail "setup.xml changed"
    [ ! -e "$work/.zlv-write-Ab3dE9" ] || fail "the stale temporary is still there"
    [ -e "$work/script/.zlv-write-x1Y2z3" ] || fail "a folder nothing was written into was cleaned"
}

# A setup that dumps: the first 30 frames are written, then Escape quits.
row_dump() { # 2 s, 4 s sanitized
    fresh
    rm -f "$work/setup.local.xml"
    cat > "$work/setup.xml" <<SETUP
<demo>
	<display width="320" height="240"/>
	<dump name="frames/f.png" fps="30"/>
</demo>
SETUP
    start
    frames_deadline="$(deadline 30)"
    until [ -f "$work/frames/f.000029.png" ]; do
        ! passed "$frames_deadline" || fail "fewer than 30 frames after $(scaled 30) seconds"
        sleep 0.1
    done
    finish Escape
    [ -f "$work/frames/f.000000.png" ] || fail "the first frame is missing"
}

# Started a few seconds before the end of the music, it ends by itself, saving what was
# changed meanwhile (M mutes the music).
row_to_the_end_of_the_music() { # 8 s, 8 s sanitized
    fresh
    sed -i 's/<time start="0.00"/<time start="57.00"/' "$work/setup.local.xml"
    grep -q '<time start="57.00"' "$work/setup.local.xml" || fail "the setup has no time tag to change"
    start
    xdotool key --window "$window" M 2>/dev/null || true
    # The music plays its last 4.5 s in its own time, however busy the machine is.
    wait_for_line 'Quarnel; the music ended at' 0 "the end of the music" 60
    wait_for_end 0
    grep -q '<music filename="music.ogg" mute="on"/>' "$work/setup.local.xml" || fail "the edit was not saved"
    [ ! -e "$work/script/test.Bars.xml" ] || fail "a script was made for an effect nobody changed"
}

# Where nothing can be written, the old files stay and the status says the edits are lost.
# $1: the command the program runs behind; $2: the cause the log must give.
unsaved() {
    fresh
    printf '<effect>\n\t<time start="1" end="20"/>\n</effect>\n' > "$work/script/test.Bars.xml"
    checksums "$work" > "$logs/before.txt"
    start sh -c "$1"
    finish_with 2 M Escape
    checksums "$work" > "$logs/after.txt"
    cmp -s "$logs/before.txt" "$logs/after.txt" || fail "files changed: $(diff "$logs/before.txt" "$logs/after.txt")"
    grep -q "could not .* the file (./setup.local.xml): $2" "$logs/out.txt" || fail "no line on the setup ($2)"
    # The script the run did not change is not tried.
    grep -q "script/test.Bars.xml): $2" "$logs/out.txt" && fail "the script nobody changed was written"
    [ "$(grep -c 'Write count differs' "$logs/out.txt")" -eq 0 ] || fail "a misleading line"
    grep -q "^The edits are not all saved: 1 file could not be written" "$logs/err.txt" || fail "no word of it"
}

# A file size limit of 0 is a full disk, also for root.
row_file_size_limit() { # 4 s, 4 s sanitized
    unsaved 'ulimit -f 0; trap "" XFSZ; exec "$0"' "File too large"
}

# Root writes into any folder whatever its mode; a read-only mount stops it too.
row_read_only() { # 4 s, 5 s sanitized
    if [ "$(id -u)" -ne 0 ]; then
        unsaved 'chmod a-w . script; exec "$0"' "Permission denied"
        chmod -R u+w "$work"
    else
        # The program's folder is entered again through the mount: its old handle is not on it.
        ro_mount='mount --bind . . && mount -o remount,bind,ro . && cd "$PWD" && exec "$0"'
        if unshare --mount true 2>/dev/null; then
            unsaved "exec unshare --mount sh -c '$ro_mount' \"\$0\"" "Read-only file system"
        elif unshare --user --map-root-user --mount true 2>/dev/null; then
            unsaved "exec unshare --user --map-root-user --mount sh -c '$ro_mount' \"\$0\"" "Read-only file system"
        else
            echo "SKIPPED the read-only folder: running as root without mount namespaces, no folder refuses writes"
        fi
    fi
}

run_rows "${3:-}"
echo "engine runs passed"
