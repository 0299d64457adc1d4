#!/bin/sh
# Runs the engine's test program twice in the X server of the test command, from a copy of
# the data folder: once as the data's own setup file says (music, window, editor shown with
# Tab, Escape to quit), once dumping frames; both must end with status 0 and write back.
# usage: engine_app_run.sh <engine_app> <data folder>
set -eu
app="$1"
data="$2"
work="$(mktemp -d)"
# The engine's own leaks are checked by its in-process runs, which keep the GL driver loaded;
# this program unloads it before the leak check, so the driver's allocations lose their names
# (and SDL's D-Bus connection is never freed).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../support/ts_app_run.sh"

# Starts the program in the work folder and waits for the frame loop (the line "---").
start() {
    (cd "$work" && exec "$app" > out.txt 2>&1) &
    pid=$!
    tries=0
    until grep -q -- "^---" "$work/out.txt" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its frame loop"
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || fail "no frame loop after 60 seconds"
        sleep 0.1
    done
    find_window
}

cp -R "$data"/. "$work"/
rm -f "$work"/script/*.xml "$work"/setup.local.xml
cp "$work/setup.xml" "$work/setup.local.xml"

start
sleep 0.5
finish Tab Escape
grep -q "<effect>" "$work/script/test.Bars.xml" || fail "no script written"
# The engine's own log sink prints the console lines.
grep -q '^\[log\]\[load\], effect::load: filename: script/test.Bars.xml' "$work/out.txt" || fail "no log line"
grep -q "<time start=\"0.00\"" "$work/setup.local.xml" || fail "setup.local.xml not written back"
cmp -s "$work/setup.xml" "$data/setup.xml" || fail "setup.xml changed"

rm -f "$work/setup.local.xml"
cat > "$work/setup.xml" <<SETUP
<demo>
	<display width="320" height="240"/>
	<dump name="frames/f.png" fps="30"/>
</demo>
SETUP
start
tries=0
until [ -f "$work/frames/f.000029.png" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || fail "fewer than 30 frames after 30 seconds"
    sleep 0.1
done
finish Escape
[ -f "$work/frames/f.000000.png" ] || fail "the first frame is missing"
echo "engine runs passed"
