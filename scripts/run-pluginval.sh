#!/usr/bin/env bash
# Runs the external plug-in validator (pluginval) on one built plug-in, the way `make test` does:
# on an X display of its own (Xvfb, which picks a free display number itself, so several runs
# can start side by side and beside the suite's own display) with openbox as its window
# manager, and with a fresh HOME, so the instrument's user files stay out of the real one.
#
#   run-pluginval.sh <pluginval> <plug-in (.vst3 bundle or its library, or VST2 .so)> <log folder> [pluginval options...]
#
# The options default to the full validation (strictness 10, in process, two passes in random
# order). The validator's own logs and its console output (pluginval.log) go to the log folder;
# the run's wall time is printed at the end. Exit code: pluginval's (0: every test group
# passed); 77 when there is no validator to run (the test is then reported as skipped).
set -u

validator=${1:?pluginval executable}
plugin=${2:?plug-in to validate}
logs=${3:?log folder}
shift 3
options=("$@")
if [ ${#options[@]} -eq 0 ]; then
    options=(--strictness-level 10 --validate-in-process --repeat 2 --randomise)
fi

if [ ! -x "$validator" ]; then
    echo "SKIPPED: no pluginval at '$validator' (set PLUGINVAL to the validator's executable)"
    exit 77
fi
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
# A VST3's library sits in <bundle>/Contents/<architecture>/: hosts are given the bundle.
case $plugin in
    *.vst3/Contents/*/*.so) plugin=$(dirname "$(dirname "$(dirname "$plugin")")") ;;
esac
if [ ! -e "$plugin" ]; then
    echo "no plug-in at '$plugin'"
    exit 1
fi

mkdir -p "$logs"
logs=$(cd "$logs" && pwd)
work=$(mktemp -d /tmp/rimbalto-pluginval-XXXXXX)
xvfb_pid= wm_pid=
cleanup()
{
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

mkdir -p "$work/home"
source "$(dirname "$0")/own-display.sh"
start_own_display "$work" "$logs/xvfb.log" || exit 1
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR XDG_DATA_HOME XDG_CACHE_HOME

openbox >"$logs/openbox.log" 2>&1 &
wm_pid=$!

echo "pluginval on $(basename "$plugin") (display $DISPLAY): ${options[*]}"
start=$(date +%s)
"$validator" "${options[@]}" --timeout-ms 600000 --output-dir "$logs" --validate "$plugin" >"$logs/pluginval.log" 2>&1
result=$?
seconds=$(( $(date +%s) - start ))

# The start and end of each test group, every failure and the verdict.
grep -E "^(Starting tests in|Completed tests in|!!!|FAILED|SUCCESS|\*\*\* FAILED)" \
    "$logs/pluginval.log" | tail -n 200
echo "pluginval exit code $result after $seconds s (log: $logs/pluginval.log)"
exit $result
