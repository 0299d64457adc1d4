#!/bin/sh
# Runs a command on an X server of its own: a test that changes the server's state (the
# keyboard layout), which the other GL tests share, and each share of the GL tests in the
# test command. The server takes a display number no other server has, and goes with the
# command, however it ends.
# usage: ts_own_x_server.sh [--screen <width>x<height>x<depth>] <program> [arguments...]
set -eu
screen=640x480x24
if [ "${1:-}" = --screen ]; then
    screen="$2"
    shift 2
fi
. "$(dirname "$0")/ts_app_run.sh"
begin_app_run
start_x_server "$screen"
# In the background, so that a signal to this script reaches its trap while the command runs.
"$@" &
command=$!
status=0
wait "$command" || status=$?
kill "$x_server"
wait "$x_server" || true
exit "$status"
