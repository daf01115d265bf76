#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb, which picks a free display number itself),
# for a test that starts a window manager: on the display the other tests share, the window
# manager would frame, move and focus their windows too.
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

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

"$@"
