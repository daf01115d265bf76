"""Checks a WAV rendered by a DAW against the hits it must hold (Python standard library only).

A hit is (sample position, pad number, reference peak per output channel of the instrument,
samples it may come late): the pad's sound must start within 1 ms of the position (or within
its allowed lateness after it), at the reference level (as the instrument renders that pad
in-process) on the master's two channels, and nothing may sound where no hit is due.
"""
import array
import struct

TOLERANCE_SAMPLES_PER_MS = 48  # the ±1 ms of a hit's start, at 48 kHz
LEVEL_TOLERANCE = 0.07        # about ±0.6 dB
ONSET_FRACTION = 0.1          # a hit starts where it first reaches a tenth of its peak
SILENCE = 0.01                # anything louder is a sound


def read_wav(path):
    """Returns (sample rate, list of channels as lists of floats)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file")
    pos = 12
    fmt = None
    samples = None
    while pos + 8 <= len(data):
        chunk_id = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk_id == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body, 0)
            if fmt[0] == 0xFFFE and len(body) >= 26:
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif chunk_id == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError("WAV without format or data")
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        values = array.array("f")
        values.frombytes(samples[:len(samples) // 4 * 4])
    elif tag == 1 and bits in (16, 24, 32):
        width = bits // 8
        scale = float(1 << (bits - 1))
        count = len(samples) // width
        values = [int.from_bytes(samples[i * width:(i + 1) * width], "little", signed=True) / scale for i in range(count)]
    else:
        raise ValueError("unsupported WAV format %d/%d bits" % (tag, bits))
    return rate, [list(values[c::channels]) for c in range(channels)]


def check(path, rate, hits, routing=None):
    """Returns the list of problems found (empty when the render is right). `routing` maps a pad
    to the instrument's output channels heard on the master's left and right (default 0 and 1)."""
    routing = routing or {}
    problems = []
    file_rate, channels = read_wav(path)
    if file_rate != rate:
        return ["the render is at %d Hz, not %d" % (file_rate, rate)]
    if len(channels) != 2:
        return ["the render has %d channels, not 2" % len(channels)]
    left, right = channels
    length = len(left)
    magnitude = [max(abs(a), abs(b)) for a, b in zip(left, right)]
    tolerance = TOLERANCE_SAMPLES_PER_MS * rate // 48000

    def ms(samples):
        return "%.2f ms" % (samples * 1000.0 / rate)

    positions = sorted(h[0] for h in hits)
    for position, pad, levels, late in hits:
        first, second = routing.get(pad, (0, 1))
        want = (levels[first], levels[second])
        peak = max(want)
        later = [p for p in positions if p > position]
        window_end = min(length, (later[0] - tolerance) if later else length)
        window_start = max(0, position - 10 * tolerance)
        onset = next((i for i in range(window_start, window_end) if magnitude[i] >= ONSET_FRACTION * peak), None)
        if onset is None:
            problems.append("pad %d: no hit near %s (nothing reaches %.3f)" % (pad, ms(position), ONSET_FRACTION * peak))
            continue
        if onset < position - tolerance or onset > position + tolerance + late:
            problems.append("pad %d: the hit due at %s starts at %s" % (pad, ms(position), ms(onset)))
            continue
        got = (max((abs(v) for v in left[onset:window_end]), default=0.0),
               max((abs(v) for v in right[onset:window_end]), default=0.0))
        for side, (g, w) in enumerate(zip(got, want)):
            if abs(g - w) > LEVEL_TOLERANCE * w:
                problems.append("pad %d at %s: %s channel peaks at %.4f, the kit's level is %.4f"
                                % (pad, ms(position), "left" if side == 0 else "right", g, w))

    # Sounds where no hit is due.
    i = 0
    while i < length:
        if magnitude[i] < SILENCE:
            i += 1
            continue
        if not any(p - tolerance <= i <= p + tolerance + late for p, _, _, late in hits):
            problems.append("a sound at %s where no hit is due" % ms(i))
        # Skip to the end of this sound (a gap of 50 ms).
        quiet = 0
        while i < length and quiet < rate // 20:
            quiet = quiet + 1 if magnitude[i] < SILENCE else 0
            i += 1
    return problems
