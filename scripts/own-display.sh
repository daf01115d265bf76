# Sourced by the scripts that run a test on an X display of its own.
# start_own_display <work folder> <log file>: starts Xvfb, which picks a free display number
# itself (so several can start side by side and beside the suite's shared display), sets
# xvfb_pid and exports DISPLAY; returns 1, the log printed, when the server does not start.
# The caller stops the server ("$xvfb_pid") when it is done.
start_own_display()
{
    local work=$1 log=$2
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "Xvfb did not start:"
        cat "$log"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
}
