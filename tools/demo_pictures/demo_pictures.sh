#!/bin/sh
# Runs the picture program in the X server there is, or in one of its own; the music stays
# silent either way.
# usage: demo_pictures.sh <demo_pictures> <data folder> <output folder>
set -eu
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
