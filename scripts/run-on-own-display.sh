#!/usr/bin/env bash
# Runs a command on an X display of its own, for a test that starts a window manager: on the
# display the other tests share, the window manager would frame, move and focus their windows
# too.
#   scripts/run-on-own-display.sh <command> [args...]
# The command's exit code is the script's.
set -uo pipefail

work=$(mktemp -d /tmp/rimbalto-display-XXXXXX)
xvfb_pid=
cleanup()
{
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

source "$(dirname "$0")/own-display.sh"
start_own_display "$work" "$work/xvfb.log" || exit 1

"$@"
