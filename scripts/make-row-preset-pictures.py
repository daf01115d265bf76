#!/usr/bin/env python3
"""Draws the 20 row-preset pictures of the sequencer (resources/presets/RowPresetN.svg): a row of
outlined step cells in white on a 97 x 16 canvas, a filled block in every cell that holds a hit.
Run from the repository root; the output is committed."""
import pathlib

FIGURES = {
    1: "x.", 2: ".x", 3: "x..", 4: "xx.", 5: "x...", 6: "..x.", 7: "xxx.", 8: "x.xx",
    10: "x.x..", 11: "x.x.x", 12: "x.xx.", 13: "....x...", 14: "x....x..", 15: "...x..xx",
    16: "x..x.x..", 17: "x..x..x.", 18: "x.xx.xx.", 19: "x.xx.x.x", 20: "xx.x..xx",
}

def picture(n):
    cell_h, cell_y, block_h, block_y = (9.143, 3.429, 4.571, 5.714) if n == 17 else (8, 4, 4, 6)
    parts = []
    if n == 9:
        cells, blocks = 4, [0.0, 1.35, 2.65]
    else:
        figure = FIGURES[n]
        cells, blocks = len(figure), [k for k, c in enumerate(figure) if c == "x"]
    for k in range(cells):
        parts.append(f'<rect x="{8.5 + 10 * k:g}" y="{cell_y + 0.5:g}" width="10" height="{cell_h - 1:g}" '
                     f'fill="none" stroke="#ffffff" stroke-width="1"/>')
    for k in blocks:
        parts.append(f'<rect x="{10 + 10 * k:g}" y="{block_y:g}" width="7" height="{block_h:g}" fill="#ffffff"/>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 97 16" width="97" height="16">'
            + "".join(parts) + "</svg>\n")

out = pathlib.Path("resources/presets")
out.mkdir(parents=True, exist_ok=True)
for n in range(1, 21):
    (out / f"RowPreset{n}.svg").write_text(picture(n))
