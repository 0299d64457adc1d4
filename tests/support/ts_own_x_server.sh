#!/bin/sh
# Runs a test program on an X server of its own, for tests that change the server's state
# (the keyboard layout) which the other GL tests share.
# usage: ts_own_x_server.sh <program> [arguments...]
set -eu
exec xvfb-run -a -s "-screen 0 640x480x24 -noreset" "$@"
