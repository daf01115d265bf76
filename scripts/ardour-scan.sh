#!/usr/bin/env bash
# Runs one of Ardour's plug-in scanners on a built plug-in, as Ardour does when it indexes
# plug-ins: the scanner loads the library, instantiates the plug-in, reads its identity and
# writes a cache file. Fails when the scanner fails or indexes no plug-in.
#   scripts/ardour-scan.sh <ardour library folder> vst3|vst2 <plug-in library>
set -euo pipefail

ardour_dir=$1
kind=$2
binary=$3

home=$(mktemp -d /tmp/rimbalto-ardour-scan-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache

case $kind in
  vst3)
    scanner=$ardour_dir/ardour-vst3-scanner
    # A VST3 plug-in is given as its bundle: <bundle>/Contents/<architecture>/<name>.so
    target=$(dirname "$(dirname "$(dirname "$binary")")")
    ;;
  vst2)
    scanner=$ardour_dir/ardour-vst-scanner
    target=$binary
    ;;
  *)
    echo "unknown plug-in kind: $kind" >&2
    exit 2
    ;;
esac

log=$home/scan.log
status=0
LD_LIBRARY_PATH="$ardour_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$scanner" -f -v "$target" >"$log" 2>&1 || status=$?
cat "$log"

if [ "$status" -ne 0 ]; then
  echo "FAIL: $scanner exited with $status" >&2
  exit 1
fi

# The scanner prints the index entry it cached: the identity and the ports Ardour will offer.
for expected in 'name="Rimbalto2"' 'n_inputs="0"' 'n_outputs="32"' 'n_midi_inputs="1"'; do
  if ! grep -qF "$expected" "$log"; then
    echo "FAIL: the scanner's entry lacks $expected" >&2
    exit 1
  fi
done
if ! grep -qE '(vendor|creator)="Tavimora"' "$log"; then
  echo "FAIL: the scanner's entry does not name Tavimora" >&2
  exit 1
fi
echo "OK: $kind plug-in instantiated and indexed by Ardour's scanner"
