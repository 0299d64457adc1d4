#!/bin/sh
# Plays the demo in the X server of the test command over copies of the data folder in which
# one file is broken: a setup, a script, the layout, the style, an image, a scene file, a
# shader, the music, the font, also by what stands in its place (a folder, a link that leads
# nowhere), by its permissions or by a size far beyond any real one. Each run must end by itself
# with status 1 and one line on standard error that names the broken file and says what is
# wrong with it, and leave every file as it was: nothing written back, nothing added. A file of
# 2 GiB (2047 MiB, sparse: it takes no room; a larger one no read takes whole) is refused by its
# size, unread: the run's memory stays far below it.
# usage: demo_broken.sh <demo program> <data folder>
set -eu
app="$1"
data="$2"

. "$(dirname "$0")/../support/ts_app_run.sh"
begin_app_run window
work="$top/work"
out_log="$top/out.txt"
err_log="$top/err.txt"
prepare_user

# Cuts a file to its first $2 bytes.
cut_to() {
    head -c "$2" "$1" > "$top/cut" && mv "$top/cut" "$1"
}

# The cases, one a line: a name; who runs the program ("user": an ordinary user, for the
# permissions that root would not heed; empty: whoever runs the test); the file the line must
# name and what else it must say (empty: nothing more); the shell command (run in the copy)
# that breaks it.
cases='
setup-eof||setup.local.xml||cut_to setup.xml 120 && mv setup.xml setup.local.xml
setup-root||setup.xml||sed -i "s/demo>/setup>/" setup.xml
setup-no-music||setup.xml||sed -i "/<music/d" setup.xml
setup-huge-width||setup.xml||sed -i "s/width=\"1280\"/width=\"99999999\"/" setup.xml
setup-negative-height||setup.xml||sed -i "s/height=\"720\"/height=\"-720\"/" setup.xml
setup-dump-rate||setup.xml||sed -i "s|</demo>|<dump name=\"f.png\" fps=\"1e30\"/></demo>|" setup.xml
setup-dump-absolute||setup.xml||sed -i "s|</demo>|<dump name=\"/proc/x/shot.png\"/></demo>|" setup.xml
setup-dump-parent||setup.xml||sed -i "s|</demo>|<dump name=\"frames/../../shot.png\"/></demo>|" setup.xml
setup-local-folder||setup.local.xml|Is a directory|mkdir setup.local.xml
setup-local-link-loop||setup.local.xml|Too many levels of symbolic links|ln -s setup.local.xml setup.local.xml
setup-local-unreadable|user|setup.local.xml|Permission denied|cp setup.xml setup.local.xml && chmod 000 setup.local.xml
script-eof||script/Cube.Cube.xml||cut_to script/Cube.Cube.xml 200
layout-eof||layout.xml||cut_to layout.xml 300
style-eof||style.xml||cut_to style.xml 300
style-missing||style.xml||rm style.xml
font-garbage||fonthelvete2.png||echo "no picture" > fonthelvete2.png
image-garbage||logo/logo.png||echo "no picture" > logo/logo.png
image-cut||end/end.png||cut_to end/end.png 100
image-folder||logo/logo.png|Is a directory|rm logo/logo.png && mkdir logo/logo.png
scene-garbage||city/objects.q3d||echo "Q3DF but nothing else" > city/objects.q3d
scene-cut||terrain/terrain.q3d|the file is cut short|cut_to terrain/terrain.q3d 200
shader-syntax||cubes/shader.frag||echo "void main() { gl_FragColor = vec4(1.0) }" > cubes/shader.frag
shader-no-main||water/shader.vert||echo "void helper() {}" > water/shader.vert
music-missing||music.ogg||rm music.ogg
music-folder||music.ogg|Is a directory|rm music.ogg && mkdir music.ogg
music-unreadable|user|music.ogg|Permission denied|chmod 000 music.ogg
setup-2gib||setup.xml|the bound is 4 MiB|truncate -s 2047M setup.xml
script-2gib||script/Cube.Cube.xml|the bound is 4 MiB|truncate -s 2047M script/Cube.Cube.xml
layout-2gib||layout.xml|the bound is 4 MiB|truncate -s 2047M layout.xml
'

# Read from a here-document, not a pipe: the loop runs in this shell, so that what a failing
# case started is still found below it.
while IFS='|' read -r label who file says breaking; do
    [ -n "$label" ] || continue
    rm -rf "$work"
    mkdir "$work"
    cp -R "$data"/. "$work"/
    (cd "$work" && eval "$breaking") || fail "could not break the copy"
    checksums "$work" > "$top/before.txt"

    # The peak of the run's memory, in kB.
    peak="$top/peak.txt"
    rm -f "$peak"
    if [ "$who" = user ]; then
        give_to_user "$work"
        (cd "$work" && exec_as_user "$user_app" > "$top/out.txt" 2> "$top/err.txt") &
    else
        (cd "$work" && exec /usr/bin/time -f "%M" -o "$peak" "$app" > "$top/out.txt" 2> "$top/err.txt") &
    fi
    pid=$!
    wait_for_end 1
    case "$label" in *-2gib)
        [ "$(tail -n 1 "$peak")" -lt 1048576 ] || fail "the run took $(tail -n 1 "$peak") kB at its peak"
        echo "$label: $(tail -n 1 "$peak") kB at the peak"
    esac

    [ "$(wc -l < "$top/err.txt")" -eq 1 ] || fail "not one line on standard error"
    grep -qF "$file" "$top/err.txt" || fail "the line does not name $file"
    [ -z "$says" ] || grep -qF "$says" "$top/err.txt" || fail "the line does not say \"$says\""
    grep -q "terminate called" "$top/out.txt" "$top/err.txt" && fail "the exception was not caught"
    checksums "$work" > "$top/after.txt"
    cmp -s "$top/before.txt" "$top/after.txt" || fail "files changed: $(diff "$top/before.txt" "$top/after.txt")"
    echo "$label: $(cat "$top/err.txt")"
done <<CASES
$cases
CASES
echo "broken inputs passed"
