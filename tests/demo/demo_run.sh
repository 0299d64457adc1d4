#!/bin/sh
# Plays the whole programme in the X server of the test command, from a copy of the data
# folder, dumping frames at a low rate into a small window; the run must get through every
# section and end by itself with status 0 once the dump reaches the end of the demo, having
# written exactly the frames before it. Frames are kept in $ZLV_TEST_PNG_DIR when it is set.
# It runs as a user runs it, without the sanitizer options the tests set: a sanitizer build's
# normal end reports no leak and ends with status 0 all the same.
# usage: demo_run.sh <demo program> <data folder> <frames per second> <frames before the end>
set -eu
app="$1"
data="$2"
fps="$3"
frames="$4"

. "$(dirname "$0")/../support/ts_app_run.sh"
begin_app_run
work="$top"

cp -R "$data"/. "$work"/
rm -f "$work"/setup.local.xml
cat > "$work/setup.local.xml" <<SETUP
<demo>
	<time start="0.00" length="61.55" loop="off" mode="vsync"/>
	<display width="320" height="180"/>
	<dump name="frames/f.png" fps="$fps"/>
	<osd show="off"/>
</demo>
SETUP
cp "$work/setup.local.xml" "$work/.setup-before.xml"

(cd "$work" && exec env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS "$app" > out.txt 2>&1) &
pid=$!
dump_deadline="$(deadline 140)"
while kill -0 "$pid" 2>/dev/null; do
    ! passed "$dump_deadline" || fail "still dumping after $(scaled 140) seconds"
    sleep 0.1
done
wait_for_end 0
grep -q "\[error\]" "$work/out.txt" && fail "errors in the log"
grep -qE "Sanitizer|runtime error" "$work/out.txt" && fail "the sanitizers reported: $(grep -m 3 -E "Sanitizer|runtime error" "$work/out.txt")"
written="$(find "$work/frames" -name 'f.*.png' | wc -l)"
[ "$written" -eq "$frames" ] || fail "$written frames written, not $frames"
[ -f "$work/$(printf 'frames/f.%06d.png' $((frames - 1)))" ] || fail "the frames are not numbered from 0"
# The normal end writes back what the run changed, as Escape does: a dump changes nothing, so
# the setup and every script are as they were, byte for byte.
cmp -s "$work/setup.local.xml" "$work/.setup-before.xml" || fail "the setup, which the run did not change, was written"
(cd "$data/script" && md5sum ./*.xml) | (cd "$work/script" && md5sum -c --quiet -) > "$work/.scripts.txt" 2>&1 ||
    fail "scripts the run did not change were written: $(cat "$work/.scripts.txt")"
[ -z "$(find "$work" -name '*.bak')" ] || fail "a file was kept aside: $(find "$work" -name '*.bak')"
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
