#!/usr/bin/env python3
"""Draws the instrument's knob and placeholder pictures into resources/images/ as PNG files.

Plain Python (zlib only): each picture is a list of filled shapes painted in order, every pixel
sampled 4 x 4 times for smooth edges. Run it again after changing a shape:
    python3 scripts/make-resource-pictures.py
"""
import math, os, struct, zlib

SS = 4  # samples per pixel along each axis

def png(path, w, h, pixels):
    raw = b''.join(b'\x00' + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def hexcol(c, a=255):
    return (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16), a)

def render(w, h, shapes):
    """shapes: list of (inside(x, y) -> bool, colour(x, y) -> (r, g, b, a))."""
    out = [0] * (w * h * 4)
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    r = g = b = a = 0.0
                    for inside, colour in shapes:
                        if inside(x, y):
                            cr, cg, cb, ca = colour(x, y)
                            ca /= 255.0
                            r = cr * ca + r * (1 - ca); g = cg * ca + g * (1 - ca); b = cb * ca + b * (1 - ca)
                            a = ca + a * (1 - ca)
                    acc[0] += r; acc[1] += g; acc[2] += b; acc[3] += a
            n = SS * SS
            a = acc[3] / n
            i = (py * w + px) * 4
            if a > 0:
                out[i:i + 4] = [min(255, round(acc[0] / n / a)), min(255, round(acc[1] / n / a)),
                                min(255, round(acc[2] / n / a)), round(a * 255)]
    return out

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + radius - x, 0, x - (x1 - radius)); dy = max(y0 + radius - y, 0, y - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius
    return inside

def flat(c, a=255):
    col = hexcol(c, a)
    return lambda x, y: col

def vertical(c0, c1, y0, y1):
    a, b = hexcol(c0), hexcol(c1)
    def colour(x, y):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))
    return colour

def knob(rim, body_top, body_bottom, shine):
    s = 128; c = s / 2
    return s, s, [
        (disc(c, c, 62), flat(rim)),
        (disc(c, c, 57), vertical(body_top, body_bottom, 8, 120)),
        (lambda x, y: disc(c, c - 14, 38)(x, y) and disc(c, c, 54)(x, y), flat(shine, 28)),
    ]

def pad_grid(x0, y0, size, n, gap, lit, base, light):
    shapes = []
    cell = (size - gap * (n - 1)) / n
    for row in range(n):
        for col in range(n):
            x = x0 + col * (cell + gap); y = y0 + row * (cell + gap)
            shapes.append((rect(x, y, x + cell, y + cell, cell * 0.12), flat(light if (row, col) in lit else base)))
    return shapes

def step_grid(x0, y0, w, rows, cols, gap, on, base, light, height=None):
    shapes = []
    cell = (w - gap * (cols - 1)) / cols
    ch = height or cell
    for row in range(rows):
        for col in range(cols):
            x = x0 + col * (cell + gap); y = y0 + row * (ch + gap)
            shapes.append((rect(x, y, x + cell, y + ch, 2), flat(light if (row * 7 + col * 3) % 5 in on else base)))
    return shapes

def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'images')
    os.makedirs(here, exist_ok=True)
    pictures = {
        'KnobGray.png': knob('0d0d0d', '5a5a5a', '3c3c3c', 'ffffff'),
        'KnobDark.png': knob('0d0d0d', '333333', '1c1c1c', 'ffffff'),
        'KnobWhite.png': knob('b4b4b4', 'ffffff', 'e4e4e4', 'ffffff'),
    }
    bg = [(rect(0, 0, 200, 200), flat('2b2b2b'))]
    pictures['PulsekitPlaceholder.png'] = (200, 200, bg + pad_grid(28, 28, 144, 4, 8, {(0, 0), (1, 2), (2, 1), (3, 3)}, '3d3d3d', '63aaf1'))
    pictures['ImporterKit.png'] = (200, 200, bg + pad_grid(28, 28, 144, 4, 8, set(), '3d3d3d', '63aaf1') + [
        (rect(60, 92, 118, 108), flat('63aaf1')),
        (lambda x, y: 112 <= x <= 146 and abs(y - 100) <= (146 - x) * 0.75, flat('63aaf1'))])
    pictures['PatternPlaceholder.png'] = (200, 200, bg + step_grid(20, 52, 160, 4, 8, 5, {0, 3}, '3d3d3d', '63aaf1', 20))
    bank = []
    for k, (dx, dy) in enumerate([(40, 20), (30, 40), (20, 60)]):
        bank.append((rect(dx, dy, dx + 140, dy + 110, 6), flat('202020')))
        bank.append((rect(dx + 2, dy + 2, dx + 138, dy + 108, 5), flat('343434')))
        bank += step_grid(dx + 10, dy + 14, 120, 4, 6, 4, {1} if k < 2 else {0, 3}, '454545', '63aaf1', 17)
    pictures['PatternBankPlaceholder.png'] = (200, 200, bg + bank)

    for name, (w, h, shapes) in pictures.items():
        png(os.path.join(here, name), w, h, render(w, h, shapes))
        print('wrote', name)

if __name__ == '__main__':
    main()
