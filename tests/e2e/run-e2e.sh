#!/usr/bin/env bash
# End-to-end test of the standalone program, driven from outside as a user and the system
# would: the built program runs under an X server of its own (Xvfb) with a window manager
# (openbox) and a JACK server of its own on the dummy driver; the test finds its window, moves
# and closes it through the window manager, sends it signals, and reads the settings file it
# leaves in a temporary HOME (through rimbalto_settings_tool, which uses JUCE's own code).
#
#   run-e2e.sh <standalone program> <settings tool> <log folder> [kit tool]
#
# With the kit tool (rimbalto_e2e_kit_tool), the steps that play a generated kit run too.
#
# E2E_TIME_FACTOR (a whole number, 1 by default) stretches every time limit: the steps' and
# those of every wait inside them. A build with sanitizers runs the program several times
# slower, and its tests set the factor (tests/e2e/CMakeLists.txt); what a step checks stays the
# same.
#
# The log folder receives e2e.log, each start's output (app-N.log) and screenshots of the
# whole screen: NN-<step>-<moment>.png taken by the steps while the program shows, and
# NN-<step>-end.png after each step. Every process the test starts is killed, by its process
# id, when it ends, whatever happens.
#
# ADDING A STEP (clicks on pads, page switches, menus ...):
#   1. Write a function  step_<name>  beside the others. It runs in a shell of its own under
#      the step's time limit, with DISPLAY, JACK_DEFAULT_SERVER and HOME set. It fails by
#      returning non-zero; `fail "why"` prints the reason and returns 1.
#   2. Add it to the `export -f step_...` line after the steps (a new helper goes into the
#      helpers' `export -f` line), and "<name> <seconds>" to STEPS, in the order to run.
#   Start the program only with start_app (never with & yourself): it records the process so
#   that the end of the step kills it if the step left it running (`keep_running <n>` hands a
#   program on to the next step instead). Keep what a later step needs in a file under $WORK.
#   Call `screenshot <moment>` where a picture helps (it becomes NN-<step>-<moment>.png).
#   Helpers: start_app, keep_running, wait_window, window_size, window_position, move_window,
#   close_window, wait_exit, app_log, settings_keys, settings_get, settings_put, param,
#   set_param, jack_ports, wait_until, screenshot, fail. Input goes through xdotool against the
#   window id, in the window's own coordinates, e.g.
#     xdotool mousemove --window "$wid" 100 200 click 1
#     xdotool key --window "$wid" ctrl+s
set -uo pipefail

if [ $# -ne 3 ] && [ $# -ne 4 ]; then
  echo "usage: $0 <standalone program> <settings tool> <log folder> [kit tool]" >&2
  exit 2
fi

APP=$(realpath "$1")
TOOL=$(realpath "$2")
LOG_DIR=$3
KIT_TOOL=${4:+$(realpath "$4")}
TITLE="RIMBALTO 2"

for tool in Xvfb openbox jackd jack_lsp jack_rec xdotool wmctrl xwininfo xprop import compare identify; do
  if ! command -v "$tool" > /dev/null; then
    echo "e2e: '$tool' is missing: run scripts/install-deps.sh" >&2
    exit 1
  fi
done

rm -rf "$LOG_DIR"
mkdir -p "$LOG_DIR"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/rimbalto-e2e-XXXXXX")
PIDS_FILE=$WORK/pids
: > "$PIDS_FILE"
TIME_FACTOR=${E2E_TIME_FACTOR:-1}
if ! [[ $TIME_FACTOR =~ ^[1-9][0-9]*$ ]]; then
  echo "e2e: E2E_TIME_FACTOR must be a whole number from 1 up (is '$TIME_FACTOR')" >&2
  exit 2
fi
export APP TOOL KIT_TOOL LOG_DIR TITLE WORK PIDS_FILE TIME_FACTOR
export HOME=$WORK/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME
export SETTINGS=$HOME/.config/Tavimora/Rimbalto2/Rimbalto2.settings
# A client never starts a server by itself: a missing server must stay missing.
export JACK_NO_START_SERVER=1

log() { echo "[$(date +%T)] $*" | tee -a "$LOG_DIR/e2e.log"; }

#==============================================================================
# Processes the test starts; all of them are ended at the end.
remember_pid() { echo "$1" >> "$PIDS_FILE"; }

stop_pid() {
  local pid=$1
  kill -0 "$pid" 2> /dev/null || return 0
  kill -TERM "$pid" 2> /dev/null
  for _ in $(seq 30); do
    kill -0 "$pid" 2> /dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2> /dev/null
}

# A step that failed half-way may leave its programs running: they go before the next step.
stop_leftover_apps() {
  local pidfile
  for pidfile in "$WORK"/app-*.pid; do
    [ -e "$pidfile" ] || continue
    [ -e "${pidfile%.pid}.status" ] && continue
    # Handed on to the next step (once).
    if [ -e "${pidfile%.pid}.keep" ]; then
      rm -f "${pidfile%.pid}.keep"
      continue
    fi
    log "  stopping program $(basename "${pidfile%.pid}") left running"
    stop_pid "$(cat "$pidfile")"
  done
}

cleanup() {
  local pid
  # Newest first: the programs before the servers they use.
  if [ -f "$PIDS_FILE" ]; then
    for pid in $(tac "$PIDS_FILE"); do stop_pid "$pid"; done
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# E2E_TSAN_SUPPRESSIONS (files separated by ':') is set by a ThreadSanitizer build: the
# program's suppressions are those files joined (a later suppressions option replaces an
# earlier one).
if [ -n "${E2E_TSAN_SUPPRESSIONS:-}" ]; then
  IFS=: read -ra supp_files <<< "$E2E_TSAN_SUPPRESSIONS"
  cat "${supp_files[@]}" > "$WORK/tsan.supp" || exit 2
  export TSAN_OPTIONS="${TSAN_OPTIONS:-}:suppressions=$WORK/tsan.supp"
fi

#==============================================================================
# Helpers for the steps.
fail() { echo "FAILED: $*" >&2; return 1; }

# wait_until <seconds> <command ...>: true once the command succeeds, false when time is up
# (the seconds times TIME_FACTOR). The command is run anew each time: give a function, not a
# "$(...)" that expands only once.
wait_until() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds * TIME_FACTOR))
  until "$@" > /dev/null 2>&1; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}

# start_app [VAR=value ...]: starts the program (with extra environment), prints its number N.
# Its output goes to app-N.log, its process id to $WORK/app-N.pid and, once it has ended, its
# exit status to $WORK/app-N.status. SIGINT and SIGHUP are given their default action (a
# script's background job would start with them ignored, and the program keeps them so).
start_app() {
  local n
  n=$(( $(cat "$WORK/app-count" 2> /dev/null || echo 0) + 1 ))
  echo "$n" > "$WORK/app-count"
  (
    env "$@" env --default-signal=INT,HUP,TERM "$APP" > "$LOG_DIR/app-$n.log" 2>&1 &
    pid=$!
    echo "$pid" > "$WORK/app-$n.pid"
    wait "$pid"
    echo $? > "$WORK/app-$n.status"
  ) < /dev/null > /dev/null 2>&1 &
  remember_pid $!
  wait_until 10 test -s "$WORK/app-$n.pid" || { fail "program $n did not start"; return 1; }
  remember_pid "$(cat "$WORK/app-$n.pid")"
  echo "$n"
}

app_pid() { cat "$WORK/app-$1.pid"; }
keep_running() { : > "$WORK/app-$1.keep"; }
app_log() { cat "$LOG_DIR/app-$1.log"; }

# (xdotool joins several search conditions with "or": the title is checked here instead.)
find_window() {
  local wid
  for wid in $(xdotool search --onlyvisible --pid "$(app_pid "$1")" 2> /dev/null); do
    [ "$(xdotool getwindowname "$wid" 2> /dev/null)" = "$TITLE" ] && { echo "$wid"; return 0; }
  done
  return 0
}

has_window() { [ -n "$(find_window "$1")" ]; }

# placed <n>: program n has said in its log that its new window is in place (until then it
# may still put the window back where it meant it to open, undoing a move of the test's).
placed() { grep -q "the window is in place" "$LOG_DIR/app-$1.log"; }

# wait_window <n> [seconds]: prints the id of program n's main window once it shows, the
# program has finished placing it and it has come to rest (the window manager frames and
# places a new window in several moves).
wait_window() {
  local n=$1 seconds=${2:-60} wid
  wait_until "$seconds" has_window "$n" || { fail "no window '$TITLE' from program $n"; return 1; }
  wait_until "$seconds" placed "$n" || { fail "program $n never finished placing its window"; return 1; }
  wid=$(find_window "$n")
  local last="" current still=0 deadline=$((SECONDS + 10 * TIME_FACTOR))
  while [ $still -lt 3 ] && [ $SECONDS -lt $deadline ]; do
    current=$(window_position "$wid")
    if [ "$current" = "$last" ]; then still=$((still + 1)); else still=0; last=$current; fi
    sleep 0.2
  done
  echo "$wid"
}

window_size() { xwininfo -id "$1" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}'; }
# The position of the window's content (inside the window manager's frame) on the screen.
window_position() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'; }

position_differs() { [ "$(window_position "$1")" != "$2" ]; }
position_is() { [ "$(window_position "$1")" = "$2" ]; }

# expect_position <what> <wid> <expected>: the window comes to the expected place (a slow
# machine places a new window late) and is still there when compared.
expect_position() {
  wait_until 30 position_is "$2" "$3" || true
  expect_eq "$1" "$3" "$(window_position "$2")"
}

# move_window <wid> <x> <y>: moves it through the window manager and waits until it is there.
# The steps move a window only after wait_window (the program has placed it); a move that did
# not hold is made again, as a user would, a few times at most.
move_window() {
  local before moved
  before=$(window_position "$1")
  for _ in 1 2 3 4 5; do
    xdotool windowmove "$1" "$2" "$3"
    wait_until 10 position_differs "$1" "$before" || continue
    moved=$(window_position "$1")
    sleep 1
    position_is "$1" "$moved" && return 0
  done
}

# The window manager's close message, as the close button of the frame sends it.
close_window() { wmctrl -i -c "$1"; }

# wait_exit <n> [seconds]: true when program n has ended with exit status 0 (a minute by
# default: a slow machine takes long to save and close).
wait_exit() {
  local n=$1 seconds=${2:-60}
  wait_until "$seconds" test -s "$WORK/app-$n.status" || { fail "program $n did not end within ${seconds}s"; return 1; }
  local status
  status=$(cat "$WORK/app-$n.status")
  [ "$status" = 0 ] || { fail "program $n ended with status $status"; return 1; }
}

settings_keys() { "$TOOL" keys "$SETTINGS" | sort | tr '\n' ' '; }
settings_get() { "$TOOL" get "$SETTINGS" "$1"; }
settings_put() { "$TOOL" put "$SETTINGS" "$1" "$2"; }
param() { "$TOOL" param "$SETTINGS" "$1"; }
set_param() { "$TOOL" setparam "$SETTINGS" "$1" "$2"; }
saved_position() { echo "$(settings_get windowX),$(settings_get windowY)"; }

jack_ports() { jack_lsp 2> /dev/null; }
has_jack_port() { jack_ports | grep -qx "$1"; }
# has_output_ports <count>: the programs' JACK outputs together number exactly that many.
has_output_ports() { [ "$(jack_ports | grep -c '^Rimbalto2[^:]*:out_[0-9]*$')" -eq "$1" ]; }

# layer_view <wid> <png>: the pad layers' view of the window (at 100 %), where the selected
# pad's sample shows.
layer_view() { import -window "$1" -crop 800x150+300+545 +repage "$2" > /dev/null 2>&1; }
# painted_layer_view <wid> <png>: the layer view once the window has painted it (one not
# painted yet is a single colour; the empty view alone has more than a dozen).
painted_layer_view() { layer_view "$1" "$2" && [ "$(identify -format %k "$2" 2> /dev/null)" -gt 4 ]; }

# screenshot <moment>: the whole screen now, as $STEP_PREFIX-<moment>.png.
screenshot() {
  timeout $((20 * TIME_FACTOR)) import -window root "$STEP_PREFIX-$1.png" > /dev/null 2>&1 || echo "(no screenshot $1)" >&2
}

expect_eq() {  # expect_eq <what> <expected> <actual>
  [ "$2" = "$3" ] || { fail "$1: expected '$2', got '$3'"; return 1; }
}

export -f log remember_pid fail wait_until start_app app_pid keep_running app_log find_window has_window \
  placed wait_window window_size window_position position_differs position_is expect_position move_window close_window wait_exit \
  settings_keys settings_get settings_put param set_param saved_position jack_ports \
  has_jack_port has_output_ports layer_view painted_layer_view screenshot expect_eq

#==============================================================================
# The steps, in the order they run.

# The first start: no settings file yet; the window opens at the editor's size with its title,
# and the program's JACK outputs exist.
step_first_start() {
  local n wid
  n=$(start_app) || return 1
  echo "$n" > "$WORK/main-app"
  wid=$(wait_window "$n") || return 1
  expect_eq "window title" "$TITLE" "$(xdotool getwindowname "$wid")" || return 1
  expect_eq "window size" "1200x750" "$(window_size "$wid")" || return 1
  # The empty kit's layer view: a later step tells by it when its kit's sample shows.
  wait_until 20 painted_layer_view "$wid" "$WORK/empty-layer-view.png" || { fail "the layer view was never painted"; return 1; }
  wait_until 20 has_jack_port "Rimbalto2:out_1" || { fail "no JACK port Rimbalto2:out_1"; jack_ports; return 1; }
  has_jack_port "Rimbalto2:out_2" || { fail "no JACK port Rimbalto2:out_2"; return 1; }
  screenshot open
  keep_running "$n"
}

# Closing the window through the window manager saves the state, the device set-up and the
# window's position.
step_close_by_window_manager() {
  local n wid position
  n=$(cat "$WORK/main-app")
  wid=$(wait_window "$n" 5) || return 1
  move_window "$wid" 137 111
  position=$(window_position "$wid")
  screenshot moved
  close_window "$wid"
  wait_exit "$n" || return 1

  local keys
  keys=$(settings_keys)
  for key in audioSetup filterState shouldMuteInput windowX windowY; do
    [[ " $keys" == *" $key "* ]] || { fail "settings lack '$key' (have: $keys)"; return 1; }
  done
  expect_eq "stored position" "$position" "$(saved_position)" || return 1
  echo "$position" > "$WORK/position"
  param GlobalVolume > "$WORK/default-volume" || { fail "the saved state is not readable"; return 1; }
}

# A restart opens the window where it was and restores the state: a changed master volume
# comes back, and the state block saved after the restart is saved again unchanged.
step_restart_restores_position_and_state() {
  set_param GlobalVolume 0.25 || { fail "could not change the saved state"; return 1; }

  local n wid first second
  n=$(start_app) || return 1
  wid=$(wait_window "$n") || return 1
  screenshot restored
  expect_position "restored position" "$wid" "$(cat "$WORK/position")" || return 1
  close_window "$wid"
  wait_exit "$n" || return 1
  expect_eq "restored master volume" "0.25" "$(param GlobalVolume)" || return 1
  first=$(settings_get filterState)

  n=$(start_app) || return 1
  wid=$(wait_window "$n") || return 1
  expect_position "position after a second restart" "$wid" "$(cat "$WORK/position")" || return 1
  close_window "$wid"
  wait_exit "$n" || return 1
  second=$(settings_get filterState)
  [ "$first" = "$second" ] || { fail "the state block changed between two restarts"; return 1; }
  expect_eq "stored position" "$(cat "$WORK/position")" "$(saved_position)" || return 1
}

# SIGTERM and SIGINT end the program the same orderly way: state and position saved.
quit_by_signal() {  # quit_by_signal <signal> <x> <y>
  local n wid position
  n=$(start_app) || return 1
  wid=$(wait_window "$n") || return 1
  move_window "$wid" "$2" "$3"
  position=$(window_position "$wid")
  settings_put filterState "" || return 1
  screenshot "before-$1"
  kill -s "$1" "$(app_pid "$n")"
  wait_exit "$n" || return 1
  expect_eq "position saved on $1" "$position" "$(saved_position)" || return 1
  expect_eq "master volume saved on $1" "0.25" "$(param GlobalVolume)" || return 1
}

step_sigterm_saves() { quit_by_signal TERM 211 163; }
step_sigint_saves() { quit_by_signal INT 97 171; }

# A saved state that cannot be restored: the program starts in the default state and the
# state is gone from the settings file at once (a crash later on would not meet it again).
step_damaged_state_starts_with_defaults() {
  settings_put filterState "12.this is not a state" || return 1
  local n wid
  n=$(start_app) || return 1
  wid=$(wait_window "$n") || return 1
  screenshot open
  ! settings_keys | grep -qw filterState || { fail "the damaged state is still in the settings file"; return 1; }
  close_window "$wid"
  wait_exit "$n" || return 1
  expect_eq "master volume after a damaged state" "$(cat "$WORK/default-volume")" "$(param GlobalVolume)" || return 1
}

# Two programs at once: the second opens its own window and its own JACK ports; quitting it
# first leaves the settings file alone; the one quitting last writes it.
step_two_instances() {
  local first second wid1 wid2 before
  first=$(start_app) || return 1
  wid1=$(wait_window "$first") || return 1
  second=$(start_app) || return 1
  wid2=$(wait_window "$second") || return 1
  [ "$wid1" != "$wid2" ] || { fail "both programs share one window"; return 1; }
  wait_until 20 has_output_ports 4 \
    || { fail "expected two programs' outputs"; jack_ports; return 1; }

  before=$(md5sum < "$SETTINGS")
  move_window "$wid2" 300 200
  screenshot both
  close_window "$wid2"
  wait_exit "$second" || return 1
  expect_eq "settings file after the second program quit first" "$before" "$(md5sum < "$SETTINGS")" || return 1
  grep -q "another instance is still running" "$LOG_DIR/app-$second.log" \
    || { fail "the second program did not say why it left the settings alone"; return 1; }

  local position
  move_window "$wid1" 151 131
  position=$(window_position "$wid1")
  close_window "$wid1"
  wait_exit "$first" || return 1
  expect_eq "position written by the last program" "$position" "$(saved_position)" || return 1
}

# No audio device at all (no JACK server, ALSA without a configuration or card): the window
# still opens, the program says why it is silent, and it quits normally.
step_no_audio_device() {
  : > "$WORK/empty-alsa.conf"
  local n wid
  n=$(start_app JACK_DEFAULT_SERVER="rimbalto-e2e-absent-$$" ALSA_CONFIG_PATH="$WORK/empty-alsa.conf") || return 1
  wid=$(wait_window "$n") || return 1
  expect_eq "window size without a device" "1200x750" "$(window_size "$wid")" || return 1
  screenshot open
  grep -q "no audio device could be opened" "$LOG_DIR/app-$n.log" \
    || { fail "the program did not report the missing device"; return 1; }
  ! jack_ports | grep -q '^Rimbalto2' || { fail "the program reached the test's JACK server"; return 1; }
  close_window "$wid"
  wait_exit "$n" || return 1
  settings_get filterState > /dev/null || { fail "no state saved without a device"; return 1; }
}

# pixels_differ <a.png> <b.png>: the number of pixels that differ between two screenshots.
pixels_differ() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{print int($1)}'; }

# A generated kit (a 440 Hz tone at half scale on pad 1) is the saved state; a real X click on
# pad 1 plays it on the program's JACK outputs, which a JACK client of the test (jack_rec)
# records; then a page switch, a bottom-tab switch and the main menu opened and closed, each
# seen on the screen; the window closes by the window manager with the kit saved.
# Editor points at 100 %: pad 1 (109,325), sequencer and pad page buttons (275,22) and
# (228,22), the MIXER and PAD LAYERS tabs (600,735) and (120,735), the main menu (862,22).
step_click_pad_plays_and_views_switch() {
  [ -n "$KIT_TOOL" ] || { echo "no kit tool given: skipped"; return 0; }
  "$KIT_TOOL" state "$SETTINGS" "$WORK/tone.wav" || { fail "could not write the kit's state"; return 1; }

  local n wid peak
  n=$(start_app) || return 1
  wid=$(wait_window "$n") || return 1
  wait_until 20 has_jack_port "Rimbalto2:out_1" || { fail "no JACK outputs"; return 1; }
  # The saved kit has loaded once pad 1 (selected) shows its sample in the layer view.
  [ -s "$WORK/empty-layer-view.png" ] || { fail "no picture of an empty layer view (first_start did not run)"; return 1; }
  kit_shows() {
    painted_layer_view "$wid" "$WORK/kit-layer-view.png" \
      && [ "$(pixels_differ "$WORK/empty-layer-view.png" "$WORK/kit-layer-view.png")" -ge 2000 ]
  }
  wait_until 30 kit_shows || { fail "pad 1's sample never showed in the layer view"; return 1; }
  echo "the kit's sample shows: $(pixels_differ "$WORK/empty-layer-view.png" "$WORK/kit-layer-view.png") pixels of the layer view changed"
  screenshot kit
  jack_rec -f "$WORK/pad1.wav" -d $((4 * TIME_FACTOR)) Rimbalto2:out_1 Rimbalto2:out_2 > "$LOG_DIR/jack_rec.log" 2>&1 &
  local recorder=$!
  remember_pid "$recorder"
  # The recorder records from the moment its inputs are connected to the program's outputs.
  recording() { jack_lsp -c jackrec:input2 2> /dev/null | grep -q "Rimbalto2:out_2"; }
  wait_until 10 recording || { fail "the JACK recorder never connected"; jack_lsp -c; return 1; }
  xdotool mousemove --window "$wid" 109 325 click 1
  sleep 0.3
  screenshot pad1
  wait "$recorder" || { fail "the JACK recorder failed"; cat "$LOG_DIR/jack_rec.log"; return 1; }
  peak=$("$KIT_TOOL" peak "$WORK/pad1.wav") || { fail "no recording"; return 1; }
  echo "pad 1 peak on the JACK outputs: $peak"
  # The tone is at 0.5; the click's velocity and the pad's default gain and pan scale it.
  awk -v p="$peak" 'BEGIN { exit !(p > 0.05 && p <= 1.0) }' \
    || { fail "pad 1 played at peak $peak on the JACK outputs (expected 0.05 .. 1)"; return 1; }

  # Views: each change shows on the screen, and going back shows the first view again.
  local shots=$WORK/shots
  mkdir -p "$shots"
  # shot_differs <reference> <shot> <at least>: a new screenshot as <shot> that differs from the
  # reference in that many pixels; shot_close_to <reference> <shot> <changed>: one that differs
  # in fewer than a quarter of the pixels the change made. A slow machine paints a switch late:
  # the screen is watched until it shows it.
  shot_differs() { import -window root "$2" && [ "$(pixels_differ "$1" "$2")" -ge "$3" ]; }
  shot_close_to() { import -window root "$2" && [ $(( $(pixels_differ "$1" "$2") * 4 )) -lt "$3" ]; }
  view_changes() {  # view_changes <name> <x> <y> <back x> <back y | key>
    import -window root "$shots/$1-before.png"
    xdotool mousemove --window "$wid" "$2" "$3" click 1
    sleep 0.6
    wait_until 20 shot_differs "$shots/$1-before.png" "$shots/$1-after.png" 2001 || true
    screenshot "$1"
    local changed back
    changed=$(pixels_differ "$shots/$1-before.png" "$shots/$1-after.png")
    if [ "$4" = key ]; then xdotool key --window "$wid" "$5"; else xdotool mousemove --window "$wid" "$4" "$5" click 1; fi
    sleep 0.6
    wait_until 20 shot_close_to "$shots/$1-before.png" "$shots/$1-back.png" "$changed" || true
    back=$(pixels_differ "$shots/$1-before.png" "$shots/$1-back.png")
    echo "$1: $changed pixels changed, $back differ after going back"
    [ "$changed" -gt 2000 ] || { fail "$1 did not change the screen"; return 1; }
    [ $((back * 4)) -lt "$changed" ] || { fail "$1: going back did not restore the view"; return 1; }
  }
  xdotool mousemove --window "$wid" 700 600   # the pointer rests away from the views
  sleep 0.3
  view_changes page-switch 275 22 228 22 || return 1
  view_changes tab-switch 600 735 120 735 || return 1
  view_changes menu 862 22 key Escape || return 1

  close_window "$wid"
  wait_exit "$n" || return 1
  settings_get filterState > /dev/null || { fail "no state saved after the window closed"; return 1; }
}
export -f pixels_differ step_click_pad_plays_and_views_switch

export -f step_first_start step_close_by_window_manager step_restart_restores_position_and_state \
  quit_by_signal step_sigterm_saves step_sigint_saves step_damaged_state_starts_with_defaults \
  step_two_instances step_no_audio_device

# "<name> <seconds>", in order.
STEPS=(
  "first_start 90"
  "close_by_window_manager 60"
  "restart_restores_position_and_state 180"
  "sigterm_saves 90"
  "sigint_saves 90"
  "damaged_state_starts_with_defaults 90"
  "two_instances 150"
  "no_audio_device 90"
  "click_pad_plays_and_views_switch 150"
)

#==============================================================================
# The X server, the window manager and the JACK server for the whole run.
start_servers() {
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3> "$WORK/display" \
    > "$LOG_DIR/xvfb.log" 2>&1 &
  remember_pid $!
  wait_until 20 test -s "$WORK/display" || { log "Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -1 "$WORK/display")"

  openbox > "$LOG_DIR/openbox.log" 2>&1 &
  remember_pid $!
  wait_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || { log "openbox did not start"; return 1; }

  export JACK_DEFAULT_SERVER="rimbalto-e2e-$$"
  jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$LOG_DIR/jackd.log" 2>&1 &
  remember_pid $!
  wait_until 20 jack_lsp || { log "the JACK server did not start"; return 1; }
}

log "program: $APP"
if ! start_servers; then
  log "0 passed, 1 failed (servers)"
  exit 1
fi
log "display $DISPLAY, JACK server $JACK_DEFAULT_SERVER"

passed=0
failed=0
index=0
for entry in "${STEPS[@]}"; do
  read -r name seconds <<< "$entry"
  index=$((index + 1))
  # E2E_ONLY=<pattern> runs only the steps whose names match (by hand, while writing a step).
  if [ -n "${E2E_ONLY:-}" ] && [[ $name != $E2E_ONLY ]]; then continue; fi
  seconds=$((seconds * TIME_FACTOR))
  log "step $index: $name (at most ${seconds}s)"
  export STEP_PREFIX
  STEP_PREFIX="$LOG_DIR/$(printf '%02d' "$index")-$name"
  if timeout --kill-after=5 "$seconds" bash -c "step_$name" >> "$LOG_DIR/e2e.log" 2>&1; then
    passed=$((passed + 1))
    log "  passed"
  else
    failed=$((failed + 1))
    log "  FAILED (see $LOG_DIR/e2e.log)"
    tail -5 "$LOG_DIR/e2e.log"
  fi
  screenshot end
  stop_leftover_apps
done

log "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
