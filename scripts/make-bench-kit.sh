#!/usr/bin/env bash
# Makes the render benchmark's material, deterministically, in one folder:
#   samples/padN-vM.wav   8 pads x 4 velocity layers, 44.1 kHz 24-bit stereo, 0.25-2 s hits (sox)
#   kit.sfz               the same samples as an SFZ with one group per pad and velocity ranges,
#                         which the instrument imports and saves as its own kit (kit.pulsekit)
#   drumgizmo/            the same samples as a DrumGizmo kit: kit.xml, instr/*.xml, midimap.xml
#   groove.mid            60 s of 16th notes at 120 BPM, 3 random pads per step
#   dense.mid             60 s of 32nd notes at 120 BPM, all 8 pads every step
#   scripts/make-bench-kit.sh <folder>
set -euo pipefail

out=${1:?folder}
mkdir -p "$out/samples" "$out/drumgizmo/instr"

names=(kick snare tomlow tomhigh hihat ride crash clap)
synths=("sine 55" "pinknoise" "square 180" "triangle 300" "whitenoise" "sine 620" "brownnoise" "sawtooth 90")

for p in $(seq 0 7); do
  # Lengths from 0.25 s (pad 1) to 2 s (pad 8).
  length=$(awk -v p="$p" 'BEGIN { printf "%.3f", 0.25 + p * 0.25 }')
  for v in 0 1 2 3; do
    gain=$(( -20 + 4 * v ))
    file=$out/samples/pad$((p + 1))-v$((v + 1)).wav
    [ -f "$file" ] && continue
    sox -R -n -r 44100 -b 24 -c 2 "$file" synth "$length" ${synths[$p]} \
        fade q 0.002 "$length" "$(awk -v l="$length" 'BEGIN { printf "%.3f", l * 0.85 }')" gain "$gain"
  done
done

python3 - "$out" "${names[@]}" <<'PY'
import os, random, struct, sys
out, names = sys.argv[1], sys.argv[2:]

# SFZ: one group per pad (imported with groups as layers), four velocity ranges.
ranges = [(1, 32), (33, 64), (65, 96), (97, 127)]
with open(os.path.join(out, "kit.sfz"), "w") as f:
    for p, name in enumerate(names):
        f.write("<group>\n")
        for v, (lo, hi) in enumerate(ranges):
            f.write("<region> sample=samples/pad%d-v%d.wav lovel=%d hivel=%d\n" % (p + 1, v + 1, lo, hi))

# DrumGizmo kit from the very same files.
dg = os.path.join(out, "drumgizmo")
with open(os.path.join(dg, "kit.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<drumkit version="1.0" name="bench" samplerate="44100">\n')
    f.write('  <channels>\n    <channel name="L"/>\n    <channel name="R"/>\n  </channels>\n  <instruments>\n')
    for name in names:
        f.write('    <instrument name="%s" file="instr/%s.xml">\n' % (name, name))
        f.write('      <channelmap in="L" out="L" main="true"/>\n      <channelmap in="R" out="R" main="true"/>\n')
        f.write('    </instrument>\n')
    f.write('  </instruments>\n</drumkit>\n')
for p, name in enumerate(names):
    with open(os.path.join(dg, "instr", name + ".xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<instrument version="2.0" name="%s">\n  <samples>\n' % name)
        for v in range(4):
            f.write('    <sample name="%s-%d" power="%.3f">\n' % (name, v + 1, (v + 1) / 4.0))
            path = "../../samples/pad%d-v%d.wav" % (p + 1, v + 1)
            f.write('      <audiofile channel="L" file="%s" filechannel="1"/>\n' % path)
            f.write('      <audiofile channel="R" file="%s" filechannel="2"/>\n' % path)
            f.write('    </sample>\n')
        f.write('  </samples>\n</instrument>\n')
with open(os.path.join(dg, "midimap.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<midimap>\n')
    for p, name in enumerate(names):
        f.write('  <map note="%d" instr="%s"/>\n' % (36 + p, name))
    f.write('</midimap>\n')

# Standard MIDI files, type 0, 480 ticks per quarter, 120 BPM, 60 s.
def varlen(n):
    b = [n & 0x7F]
    n >>= 7
    while n:
        b.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(b)

def write_midi(path, steps_per_quarter, pads_per_step, seed):
    rng = random.Random(seed)
    ticks = 480 // steps_per_quarter
    steps = 120 * steps_per_quarter   # 120 quarters = 60 s at 120 BPM
    events = []   # (tick, order, bytes)
    for s in range(steps):
        t = s * ticks
        pads = list(range(8)) if pads_per_step >= 8 else rng.sample(range(8), pads_per_step)
        for p in pads:
            vel = rng.randint(1, 127)
            events.append((t, 1, bytes([0x99, 36 + p, vel])))
            events.append((t + ticks // 2, 0, bytes([0x89, 36 + p, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    track = bytearray(b"\x00\xff\x51\x03\x07\xa1\x20")   # tempo 500000 us per quarter
    last = 0
    for t, _, data in events:
        track += varlen(t - last) + data
        last = t
    track += varlen(steps * ticks - last) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)

write_midi(os.path.join(out, "groove.mid"), 4, 3, 1234)
write_midi(os.path.join(out, "dense.mid"), 8, 8, 5678)
PY
echo "bench kit ready in $out"
