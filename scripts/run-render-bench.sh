#!/usr/bin/env bash
# The render benchmark: the instrument (bench/render, render_bench) against DrumGizmo on the
# same kit and the same two 60 s MIDI files, rendered alternately several times at 48 kHz.
# Prints, per workload, both speeds in times real time (medians of whole runs, kit loading
# included for both, as DrumGizmo's command line only reports whole runs), the ratio
# ours / DrumGizmo, the instrument's speed of the render loop alone and its peak resident memory
# (target: at most 35 MB), then the peak resident memory of an empty instance.
#   scripts/run-render-bench.sh <build dir> [runs]
set -euo pipefail

build_dir=${1:-build}
runs=${2:-5}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

cmake --build "$build_dir" --target render_bench
bench=$(cd "$build_dir" && pwd)/bench/render/render_bench
kit_dir=$(cd "$build_dir" && pwd)/bench-kit

"$source_dir/scripts/make-bench-kit.sh" "$kit_dir" >/dev/null
# The instrument's own kit is saved by the instrument being measured, so it is made again
# whenever the program changed (what a save writes, checksums included, may have).
if [ ! -f "$kit_dir/kit.pulsekit" ] || [ "$kit_dir/kit.sfz" -nt "$kit_dir/kit.pulsekit" ] \
   || [ "$bench" -nt "$kit_dir/kit.pulsekit" ]; then
  (cd "$kit_dir" && "$bench" --kit kit.sfz --save-kit kit.pulsekit)
fi

if ! command -v drumgizmo >/dev/null; then
  echo "drumgizmo is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi

cd "$kit_dir"
python3 - "$bench" "$runs" <<'PY'
import os, re, statistics, subprocess, sys, time
bench, runs = sys.argv[1], int(sys.argv[2])
rate, seconds = 48000, 60
samples = rate * seconds

def run(cmd):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    out = proc.stdout.read().decode() + proc.stderr.read().decode()
    if status != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), out))
    return wall, usage.ru_maxrss / 1024.0, out

print("render benchmark: 48 kHz, %d s per workload, %d alternating runs each, medians; peak RSS target <= 35 MB" % (seconds, runs))
for workload in ("groove", "dense"):
    ours, ours_loop, ours_rss, dg, dg_rss = [], [], [], [], []
    # The score's figure is worked out apart, so that no timed run pays for reading the samples' lengths.
    voices = int(re.search(r"score_voices=(\d+)", run([bench, "--midi", workload + ".mid", "--score-voices"])[2]).group(1))
    for _ in range(runs):
        wall, rss, out = run([bench, "--kit", "kit.pulsekit", "--midi", workload + ".mid",
                              "--out", "ours-%s.wav" % workload, "--samples", str(samples)])
        m = re.search(r"render_s=([0-9.e+-]+)", out)
        ours.append(seconds / wall); ours_loop.append(seconds / float(m.group(1))); ours_rss.append(rss)
        wall, rss, _ = run(["drumgizmo", "-i", "midifile", "-I", "file=%s.mid,midimap=drumgizmo/midimap.xml" % workload,
                            "-o", "wavfile", "-O", "file=dg-%s,srate=%d" % (workload, rate), "-e", str(samples),
                            "drumgizmo/kit.xml"])
        dg.append(seconds / wall); dg_rss.append(rss)
    o, d = statistics.median(ours), statistics.median(dg)
    print("%-7s voices (score) %4d | Rimbalto2 %6.1fx (render loop alone %6.1fx, peak RSS %5.1f MB) | "
          "DrumGizmo %6.1fx (peak RSS %5.1f MB) | ratio %.2f"
          % (workload, voices, o, statistics.median(ours_loop), max(ours_rss), d, max(dg_rss), o / d))

empty = []
for _ in range(runs):
    _, rss, out = run([bench, "--empty"])
    empty.append(rss)
print("empty instance (no kit, 5 s of silence): peak RSS %.1f MB" % statistics.median(empty))
PY
