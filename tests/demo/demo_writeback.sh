#!/bin/sh
# Plays the demo in the X server of the test command over copies of the data folder whose
# files the author's hands or other programs have been at, and quits with Escape: the
# write-back touches only the files the run changed, keeps every version it replaces that
# would otherwise be lost beside the new one as "<file>.bak", and replaces nothing the author
# made read-only. Each case gives the exit
# status and the line on standard error it must end with, then what must have changed: every
# other file of the copy is as it was.
#
# A case is a function row_<name> (a test of its own, demo_writeback.<name> with - for _; its
# first line ends in its quiet times: tests/support/ts_app_run.sh, run_rows). `fresh` makes its
# copy, which the case then changes as the author or another program would;
# `checksums "$work" > "$top/before.txt"` takes the files before; `start [user]` starts the
# program and waits for its frame loop and window; `finish` or `finish_with <status> <keys>...`
# quits it; `expect_errors "<line on standard error>"` and
# `expect_files "<the files that change>" "<new>=<old>..."` check the end, and the case's own
# checks follow. A case that fails ends the script, and with it every process the script
# started.
# usage: demo_writeback.sh <demo program> <data folder> [<case>]: the case named, or all of
# them
set -eu
app="$1"
data="$2"

. "$(dirname "$0")/../support/ts_app_run.sh"
begin_app_run window
work="$top/work"
out_log="$top/out.txt"
err_log="$top/err.txt"
prepare_user

fresh() {
    label="$row_name"
    rm -rf "$work"
    mkdir "$work"
    cp -R "$data"/. "$work"/
}

# Starts the program in the copy (as the ordinary user for "user") with its output into
# out_log (a line at a time) and err_log, and waits for its frame loop (the line
# "---") and its window.
start() {
    if [ "${1:-}" = user ]; then
        (cd "$work" && exec_as_user "$user_app" > "$out_log" 2> "$err_log") &
    else
        (cd "$work" && exec_line_by_line "$app" > "$out_log" 2> "$err_log") &
    fi
    pid=$!
    wait_for_frame_loop "$out_log"
    find_window
}

# $1: the line standard error must hold (empty: none at all).
expect_errors() {
    if [ -z "$1" ]; then
        [ ! -s "$err_log" ] || fail "standard error is not empty"
    else
        [ "$(cat "$err_log")" = "$1" ] || fail "standard error is not \"$1\""
    fi
}

# Compares the copy with $top/before.txt. $1: the files that must have changed (the others
# must not); $2: the files that must be new, each as "new=old": its checksum is old's before.
expect_files() {
    checksums "$work" > "$top/after.txt"
    for file in $1; do
        grep -q "  ./$file\$" "$top/after.txt" || fail "$file is gone"
        grep -qxF "$(grep "  ./$file\$" "$top/after.txt")" "$top/before.txt" && fail "$file did not change"
    done
    for pair in $2; do
        new="${pair%%=*}"
        old="${pair#*=}"
        [ "$(grep "  ./$new\$" "$top/after.txt" | cut -d' ' -f1)" = "$(grep "  ./$old\$" "$top/before.txt" | cut -d' ' -f1)" ] ||
            fail "$new does not hold what $old held"
    done
    # Every other file is as it was.
    grep -vxF -f "$top/before.txt" "$top/after.txt" > "$top/differs.txt" || true
    grep -vxF -f "$top/after.txt" "$top/before.txt" >> "$top/differs.txt" || true
    sed 's/^[^ ]*  //' "$top/differs.txt" | sort -u > "$top/differs-names.txt"
    {
        for file in $1; do echo "./$file"; done
        for pair in $2; do echo "./${pair%%=*}"; done
    } | sort -u > "$top/expected.txt"
    cmp -s "$top/differs-names.txt" "$top/expected.txt" ||
        fail "not the files expected changed: $(diff "$top/expected.txt" "$top/differs-names.txt" | grep '^[<>]')"
}

# As an ordinary user, whom permissions stop: hand edits the program cannot use (a track's name
# mistyped, a value that is no number, a comment), a broken script behind a link, a script that
# cannot be read, a script and the setup made read-only, a script only its owner may read, and
# a file of the author's named like a temporary. A viewer who edits nothing changes no file and
# sees no line; the load names each hand edit. Muting (M) changes the setup alone: the setup,
# read-only, is the one file named not written.
# hand_edits <keys>: the copy with the hand edits, links and permissions, played as the
# ordinary user and quit with the keys (Escape, or M and Escape).
hand_edits() {
    fresh
    cp "$work/setup.xml" "$work/setup.local.xml"
    sed -i 's/name="color"/name="colour"/' "$work/script/Sky.Sky.xml"
    sed -i 's/r="0.34" g="0.42"/r="0,34" g="0.42"/' "$work/script/Terrain.Terrain.xml"
    sed -i 's|<effect>|<effect><!-- slower? -->|' "$work/script/Flash.Flash.xml"
    mkdir "$work/shared"
    printf '<efect>\n\t<time start="5" end="6"/>\n</efect>\n' > "$work/shared/cube.xml"
    rm "$work/script/Cube.Cube.xml"
    ln -s ../shared/cube.xml "$work/script/Cube.Cube.xml"
    echo "a note" > "$work/script/.zlv-write-mynote"
    touch -d "1 hour ago" "$work/script/.zlv-write-mynote"
    chmod 000 "$work/script/City.City.xml"
    chmod 444 "$work/script/End.End.xml" "$work/setup.local.xml"
    chmod 400 "$work/script/Logo.Logo.xml"
    give_to_user "$work"
    checksums "$work" > "$top/before.txt"
    start user
    if [ "$1" = Escape ]; then
        finish Escape
        expect_errors ""
    else
        # shellcheck disable=SC2086
        finish_with 2 $1
        expect_errors "The edits are not all saved: 1 file could not be written, the log says why."
        grep -qF "Quarnel::saveSetup; setup not written back, the file is read-only (mode 0444) (setup.local.xml)" \
            "$out_log" || fail "no word of the read-only setup"
    fi
    expect_files "" ""
    grep -qF '<plugin name="colour"> is the name of no track (script/Sky.Sky.xml)' "$out_log" || fail "no word at load"
    grep -qF '<key r="0,34"> is not a number in plugin "valv color" (script/Terrain.Terrain.xml)' "$out_log" ||
        fail "no word at load"
    grep -qF 'a comment " slower? " in <effect> is dropped (script/Flash.Flash.xml)' "$out_log" || fail "no word at load"
    grep -qF "if the run changes it, at exit the file is kept as script/City.City.xml.bak (script/City.City.xml)" \
        "$out_log" || fail "no word of City kept"
    grep -q "effect::save" "$out_log" && fail "a script the run did not change was saved"
    [ "$(stat -c %a "$work/script/City.City.xml")" = 0 ] || fail "the unreadable script's mode changed"
    echo "$label: passed"
}
row_hand_edits_links_permissions() { # 6 s, 13 s sanitized
    hand_edits Escape
}
row_hand_edits_links_permissions_mute() { # 6 s, 13 s sanitized
    hand_edits "m Escape"
}

# A viewer on read-only media: a folder of root's (folders 0555, files 0444) played by an
# ordinary user. Without an edit it ends as any run does; a mute names the setup alone.
row_read_only_media() { # 10 s, 20 s sanitized
    if [ "$(id -u)" -ne 0 ]; then
        echo "$row_name: skipped, it takes root to make the folder another user's"
        return 0
    fi
    fresh
    cp "$work/setup.xml" "$work/setup.local.xml"
    find "$work" -type d -exec chmod 555 {} +
    find "$work" -type f -exec chmod 444 {} +
    checksums "$work" > "$top/before.txt"
    start user
    finish Escape
    expect_errors ""
    expect_files "" ""
    start user
    finish_with 2 m Escape
    expect_errors "The edits are not all saved: 1 file could not be written, the log says why."
    expect_files "" ""
    find "$work" -type d -exec chmod 755 {} +
    find "$work" -type f -exec chmod 644 {} +
    echo "$label: passed"
}

# The same as root on a read-only bind mount.
row_read_only_mount() { # 8 s, 13 s sanitized
    if [ "$(id -u)" -ne 0 ]; then
        echo "$row_name: skipped, it takes root to mount"
        return 0
    fi
    fresh
    cp "$work/setup.xml" "$work/setup.local.xml"
    checksums "$work" > "$top/before.txt"
    for keys in Escape "m Escape"; do
        # shellcheck disable=SC2016
        unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" && exec "$0"' "$app" "$work" \
            > "$out_log" 2> "$err_log" &
        pid=$!
        wait_for_frame_loop "$out_log"
        find_window
        if [ "$keys" = Escape ]; then
            finish Escape
            expect_errors ""
        else
            # shellcheck disable=SC2086
            finish_with 2 $keys
            expect_errors "The edits are not all saved: 1 file could not be written, the log says why."
            grep -qF "could not create the file (./setup.local.xml): Read-only file system" "$out_log" ||
                fail "no word of the read-only file system"
        fi
        expect_files "" ""
    done
    echo "$label: passed"
}

# The data's setup as the local one, with the programme looping: on a busy machine the steps
# of two instances can take longer than its 61.55 s, whose end would end a run before its edit.
looping_setup() {
    sed 's/loop="off"/loop="on"/' "$work/setup.xml" > "$work/setup.local.xml"
    grep -q 'loop="on"' "$work/setup.local.xml" || fail "the setup has no loop to switch on"
}

# Two instances on the folder: the first logs into first.txt, the second into out.txt.
# Their processes and windows: $first, $first_window, $second, $second_window.
start_two() {
    out_log="$top/first.txt"
    err_log="$top/first-err.txt"
    start
    first=$pid
    first_window=$window
    out_log="$top/out.txt"
    err_log="$top/err.txt"
    start
    second=$pid
    second_window=$window
}

# An edit of the setup by the instance in $pid, $window, $out_log: $1 presses of Right move the
# time on by five seconds each, and Ctrl+T makes it the start. Ctrl+T takes the time the music
# has reached, which follows a seek at a later frame, so it waits until P prints a time of 5 s
# and more: a start of 0, the one read, would be no change and write nothing.
edit_the_start_ahead() {
    xdotool windowfocus --sync "$window" 2> /dev/null || true
    # shellcheck disable=SC2046
    xdotool key $(yes Right | head -n "$1") 2> /dev/null || true
    handled "the seek"
    seek_deadline="$(deadline 10)"
    while awk -v t="$printed_time" 'BEGIN { exit !(t < 5) }'; do
        ! passed "$seek_deadline" || fail "the time is $printed_time $(scaled 10) seconds after the seek"
        sleep 0.1
        handled "the seek"
    done
    xdotool key ctrl+t 2> /dev/null || true
    handled "Ctrl+T"
}

# Two instances on one folder: the one that ends last keeps the other one's setup beside its
# own (Ctrl+T makes the time of the moment the start).
row_two_instances() { # 9 s, 17 s sanitized
    fresh
    looping_setup
    checksums "$work" > "$top/before.txt"
    start_two
    pid=$first
    window=$first_window
    out_log="$top/first.txt"
    edit_the_start_ahead 1
    finish Escape
    [ ! -s "$top/first-err.txt" ] || fail "the first one wrote errors"
    first_setup="$(md5sum < "$work/setup.local.xml" | cut -d' ' -f1)"
    pid=$second
    window=$second_window
    out_log="$top/out.txt"
    edit_the_start_ahead 1
    finish Escape
    expect_errors ""
    expect_files "setup.local.xml setup.local.xml.bak" ""
    [ "$(md5sum < "$work/setup.local.xml.bak" | cut -d' ' -f1)" = "$first_setup" ] || fail "the first one's setup is not kept"
    cmp -s "$work/setup.local.xml" "$work/setup.local.xml.bak" && fail "the second one's edit is not saved"
    grep -qF "the setup changed on disk since it was read: that version is kept as setup.local.xml.bak (setup.local.xml)" \
        "$out_log" || fail "no word of the setup kept"
    echo "$label: passed"
}

# Two instances that quit at the same moment, each with an edit of the setup of its own (Right
# moves the time on, Ctrl+T makes it the start: 15 s and more for the first, 5 s and more for
# the second, which started later): one replaces the setup, and the other one's version is kept
# beside it, in every round (each a test of its own).
# quit_together <round>: one round.
quit_together() {
    round="$1"
    fresh
    looping_setup
    start_two
    pid=$first
    window=$first_window
    out_log="$top/first.txt"
    edit_the_start_ahead 3
    pid=$second
    window=$second_window
    out_log="$top/out.txt"
    edit_the_start_ahead 1
    xdotool key --window "$first_window" Escape 2> /dev/null &
    xdotool key --window "$second_window" Escape 2> /dev/null &
    pid=$first
    out_log="$top/first.txt"
    wait_for_end 0
    pid=$second
    out_log="$top/out.txt"
    wait_for_end 0
    [ ! -s "$top/first-err.txt" ] && [ ! -s "$top/err.txt" ] || fail "round $round: errors: $(cat "$top"/*err.txt)"
    [ -f "$work/setup.local.xml.bak" ] ||
        fail "round $round: no version kept beside the setup: $(grep -h "saveSetup\|onKeyDown" "$top/first.txt" "$top/out.txt")"
    [ ! -e "$work/setup.local.xml.bak.1" ] || fail "round $round: more versions kept than instances"
    starts="$(cat "$work/setup.local.xml" "$work/setup.local.xml.bak" | grep -o '<time start="[0-9.]*"' | sort -u)"
    [ "$(echo "$starts" | wc -l)" -eq 2 ] || fail "round $round: not both edits are kept: $starts"
    echo "$starts" | grep -q 'start="0.00"' && fail "round $round: an edit is lost: $starts"
    echo "$label: passed"
}
row_two_instances_quit_together_1() { # 10 s, 18 s sanitized
    quit_together 1
}
row_two_instances_quit_together_2() { # 10 s, 18 s sanitized
    quit_together 2
}
row_two_instances_quit_together_3() { # 10 s, 18 s sanitized
    quit_together 3
}
row_two_instances_quit_together_4() { # 10 s, 18 s sanitized
    quit_together 4
}
row_two_instances_quit_together_5() { # 10 s, 18 s sanitized
    quit_together 5
}

run_rows "${3:-}"
echo "write-back cases passed"
