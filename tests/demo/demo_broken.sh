#!/bin/sh
# Plays the demo in the X server of the test command over copies of the data folder in which
# one file is broken: a setup, a script, the layout, the style, an image, a scene file, a
# shader, the music, the font, also by what stands in its place (a folder, a link that leads
# nowhere), by its permissions or by a size far beyond any real one. Each run must end by itself
# with status 1 and one line on standard error that names the broken file and says what is
# wrong with it, and leave every file as it was: nothing written back, nothing added. A file of
# 2 GiB (2047 MiB, sparse: it takes no room; a larger one no read takes whole) is refused by its
# size, unread: the run's memory stays far below it.
# A row is a function row_<name> (a test of its own, demo_broken.<name> with - for _; its first
# line ends in its quiet times: tests/support/ts_app_run.sh, run_rows), named after the file
# it breaks and how.
# usage: demo_broken.sh <demo program> <data folder> [<row>]: the row named, or all of them
set -eu
app="$1"
data="$2"

. "$(dirname "$0")/../support/ts_app_run.sh"
begin_app_run window
work="$top/work"
out_log="$top/out.txt"
err_log="$top/err.txt"

# Cuts a file to its first $2 bytes.
cut_to() {
    head -c "$2" "$1" > "$top/cut" && mv "$top/cut" "$1"
}

# broken <who> <file> <what it says> <breaking>: a row. Who runs the program ("user": an
# ordinary user, for the permissions that root would not heed; empty: whoever runs the test);
# the file the line must name and what else it must say (empty: nothing more); the shell
# command (run in the copy) that breaks it.
broken() {
    label="$row_name"
    who="$1"
    file="$2"
    says="$3"
    rm -rf "$work"
    mkdir "$work"
    cp -R "$data"/. "$work"/
    (cd "$work" && eval "$4") || fail "could not break the copy"
    checksums "$work" > "$top/before.txt"

    # The peak of the run's memory, in kB.
    peak="$top/peak.txt"
    rm -f "$peak"
    if [ "$who" = user ]; then
        prepare_user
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
}

row_setup_eof() { # 2 s, 2 s sanitized
    broken "" setup.local.xml "" 'cut_to setup.xml 120 && mv setup.xml setup.local.xml'
}
row_setup_root() { # 2 s, 2 s sanitized
    broken "" setup.xml "" 'sed -i "s/demo>/setup>/" setup.xml'
}
row_setup_no_music() { # 2 s, 2 s sanitized
    broken "" setup.xml "" 'sed -i "/<music/d" setup.xml'
}
row_setup_huge_width() { # 1 s, 2 s sanitized
    broken "" setup.xml "" 'sed -i "s/width=\"1280\"/width=\"99999999\"/" setup.xml'
}
row_setup_negative_height() { # 1 s, 2 s sanitized
    broken "" setup.xml "" 'sed -i "s/height=\"720\"/height=\"-720\"/" setup.xml'
}
row_setup_dump_rate() { # 2 s, 2 s sanitized
    broken "" setup.xml "" 'sed -i "s|</demo>|<dump name=\"f.png\" fps=\"1e30\"/></demo>|" setup.xml'
}
row_setup_dump_absolute() { # 2 s, 2 s sanitized
    broken "" setup.xml "" 'sed -i "s|</demo>|<dump name=\"/proc/x/shot.png\"/></demo>|" setup.xml'
}
row_setup_dump_parent() { # 2 s, 2 s sanitized
    broken "" setup.xml "" 'sed -i "s|</demo>|<dump name=\"frames/../../shot.png\"/></demo>|" setup.xml'
}
row_setup_local_folder() { # 2 s, 2 s sanitized
    broken "" setup.local.xml "Is a directory" 'mkdir setup.local.xml'
}
row_setup_local_link_loop() { # 2 s, 2 s sanitized
    broken "" setup.local.xml "Too many levels of symbolic links" 'ln -s setup.local.xml setup.local.xml'
}
row_setup_local_unreadable() { # 2 s, 2 s sanitized
    broken user setup.local.xml "Permission denied" 'cp setup.xml setup.local.xml && chmod 000 setup.local.xml'
}
row_script_eof() { # 3 s, 4 s sanitized
    broken "" script/Cube.Cube.xml "" 'cut_to script/Cube.Cube.xml 200'
}
row_layout_eof() { # 2 s, 3 s sanitized
    broken "" layout.xml "" 'cut_to layout.xml 300'
}
row_style_eof() { # 2 s, 3 s sanitized
    broken "" style.xml "" 'cut_to style.xml 300'
}
row_style_missing() { # 2 s, 3 s sanitized
    broken "" style.xml "" 'rm style.xml'
}
row_font_garbage() { # 2 s, 3 s sanitized
    broken "" fonthelvete2.png "" 'echo "no picture" > fonthelvete2.png'
}
row_image_garbage() { # 2 s, 3 s sanitized
    broken "" logo/logo.png "" 'echo "no picture" > logo/logo.png'
}
row_image_cut() { # 2 s, 4 s sanitized
    broken "" end/end.png "" 'cut_to end/end.png 100'
}
row_image_folder() { # 2 s, 4 s sanitized
    broken "" logo/logo.png "Is a directory" 'rm logo/logo.png && mkdir logo/logo.png'
}
row_scene_garbage() { # 2 s, 3 s sanitized
    broken "" city/objects.q3d "" 'echo "Q3DF but nothing else" > city/objects.q3d'
}
row_scene_cut() { # 2 s, 3 s sanitized
    broken "" terrain/terrain.q3d "the file is cut short" 'cut_to terrain/terrain.q3d 200'
}
row_shader_syntax() { # 2 s, 5 s sanitized
    broken "" cubes/shader.frag "" 'echo "void main() { gl_FragColor = vec4(1.0) }" > cubes/shader.frag'
}
row_shader_no_main() { # 2 s, 5 s sanitized
    broken "" water/shader.vert "" 'echo "void helper() {}" > water/shader.vert'
}
row_music_missing() { # 1 s, 2 s sanitized
    broken "" music.ogg "" 'rm music.ogg'
}
row_music_folder() { # 2 s, 2 s sanitized
    broken "" music.ogg "Is a directory" 'rm music.ogg && mkdir music.ogg'
}
row_music_unreadable() { # 2 s, 3 s sanitized
    broken user music.ogg "Permission denied" 'chmod 000 music.ogg'
}
row_setup_2gib() { # 17 s, 19 s sanitized
    broken "" setup.xml "the bound is 4 MiB" 'truncate -s 2047M setup.xml'
}
row_script_2gib() { # 10 s, 11 s sanitized
    broken "" script/Cube.Cube.xml "the bound is 4 MiB" 'truncate -s 2047M script/Cube.Cube.xml'
}
row_layout_2gib() { # 11 s, 11 s sanitized
    broken "" layout.xml "the bound is 4 MiB" 'truncate -s 2047M layout.xml'
}

run_rows "${3:-}"
echo "broken inputs passed"
