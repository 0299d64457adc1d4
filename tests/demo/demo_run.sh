#!/bin/sh
# Plays the whole programme in the X server of the test command, from a copy of the data
# folder, dumping frames at a low rate into a small window; the run must get through every
# section and end with status 0 at Escape. Frames are kept in $ZLV_TEST_PNG_DIR when it is set.
# usage: demo_run.sh <demo program> <data folder> <frames per second> <frames>
set -eu
app="$1"
data="$2"
fps="$3"
frames="$4"
work="$(mktemp -d)"
# The program unloads the GL driver before the leak check, so the driver's allocations lose
# their names; leaks of our own are checked by the in-process tests.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../support/ts_app_run.sh"

cp -R "$data"/. "$work"/
rm -f "$work"/setup.local.xml
cat > "$work/setup.local.xml" <<SETUP
<demo>
	<display width="320" height="180"/>
	<dump name="frames/f.png" fps="$fps"/>
	<osd show="off"/>
</demo>
SETUP

(cd "$work" && exec "$app" > out.txt 2>&1) &
pid=$!
last="$(printf 'frames/f.%06d.png' $((frames - 1)))"
tries=0
until [ -f "$work/$last" ]; do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "the program ended before frame $((frames - 1))"; }
    tries=$((tries + 1))
    [ "$tries" -lt 3000 ] || { kill "$pid"; fail "fewer than $frames frames after 300 seconds"; }
    sleep 0.1
done
find_window
finish Escape
grep -q "\[error\]" "$work/out.txt" && fail "errors in the log"
# A black 320x180 frame packs into less than 1.5 KB; a drawn scene takes several.
drawn=0
for frame in "$work"/frames/*.png; do
    [ "$(wc -c < "$frame")" -gt 2000 ] && drawn=$((drawn + 1))
done
[ $((drawn * 10)) -ge $((frames * 9)) ] || fail "only $drawn of $frames frames show anything"
if [ -n "${ZLV_TEST_PNG_DIR:-}" ]; then
    mkdir -p "$ZLV_TEST_PNG_DIR/demo"
    cp "$work"/frames/*.png "$ZLV_TEST_PNG_DIR/demo/"
fi
echo "demo run passed"
