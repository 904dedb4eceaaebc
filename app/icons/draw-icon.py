#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program's icon: velantrix.svg (the scalable picture), the small sizes as pictures
of their own, and a PNG for every size the icon theme is given. Run it again after changing the
picture, and commit what it writes; it needs rsvg-convert (librsvg2-bin).

The picture is a sky-blue tile (the window's band colour) holding two lines of text over a gold
key. Scaled down, its 2 px lines and 1 px outlines would blur into grey, so each small size
places the same shapes on its own pixel grid: 1 px strokes on half pixels, fills on whole ones,
and fewer details at 16 px.
"""
import pathlib
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
TILE, INK, GOLD, GOLD_EDGE = "#A6CAF0", "#1F3F7A", "#D9A400", "#6B4E00"

# Each layout is drawn on a canvas of `grid` units: the tile (x, y, width, height, corner
# radius, stroke), the text lines (x, y, width, height), and the key: its ring (centre x, y,
# radius, hole radius, hole outline), its shaft and teeth as rectangles, and its outline width.
LARGE = dict(grid=128, tile=(8, 8, 112, 112, 16, 8),
             lines=[(24, 28, 80, 8), (24, 44, 56, 8)],
             ring=(44, 84, 20, 8, 4), bars=[(60, 78, 48, 12), (88, 90, 8, 14), (100, 90, 8, 10)],
             edge=4)
LAYOUTS = {
    16: dict(grid=16, tile=(0.5, 0.5, 15, 15, 2.5, 1),
             lines=[(3, 3, 10, 1), (3, 5, 7, 1)],
             ring=(5.5, 10.5, 2.5, 1, 0), bars=[(8, 10, 5, 2), (11, 12, 2, 1)],
             edge=1),
    22: dict(grid=22, tile=(0.5, 0.5, 21, 21, 3.5, 1),
             lines=[(4, 4, 14, 2), (4, 8, 9, 2)],
             ring=(7, 15, 3.5, 1.2, 1), bars=[(10, 14, 8, 2), (14, 16, 1, 2), (16, 16, 2, 1)],
             edge=1),
    24: dict(grid=24, tile=(0.5, 0.5, 23, 23, 3.5, 1),
             lines=[(4, 4, 16, 2), (4, 8, 10, 2)],
             ring=(8, 16, 4, 1.5, 1), bars=[(11, 15, 9, 2), (16, 17, 1, 2), (18, 17, 2, 1)],
             edge=1),
    32: dict(grid=32, tile=(1, 1, 30, 30, 4, 2),
             lines=[(6, 6, 20, 2), (6, 10, 14, 2)],
             ring=(11, 21, 5, 2, 1), bars=[(15, 19, 12, 3), (22, 22, 2, 3), (25, 22, 2, 2)],
             edge=1),
}
SCALED = [48, 64, 128, 256]  # drawn from the scalable picture


def svg(layout):
    x, y, w, h, r, stroke = layout["tile"]
    cx, cy, ring, hole, hole_edge = layout["ring"]
    edge = layout["edge"]
    bars = layout["bars"]

    def key_parts(style):
        parts = [f'<circle cx="{cx}" cy="{cy}" r="{ring}" {style}/>']
        parts += [f'<rect x="{bx}" y="{by}" width="{bw}" height="{bh}" {style}/>'
                  for bx, by, bw, bh in bars]
        return parts

    grid = layout["grid"]
    # The key's outline is every part stroked, then every part filled again over the inner
    # strokes, so only the outline of the whole key remains.
    body = [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{TILE}" '
            f'stroke="{INK}" stroke-width="{stroke}"/>']
    body += [f'<rect x="{lx}" y="{ly}" width="{lw}" height="{lh}" fill="{INK}"/>'
             for lx, ly, lw, lh in layout["lines"]]
    body += key_parts(f'fill="{GOLD}" stroke="{GOLD_EDGE}" stroke-width="{edge * 2}"')
    body += key_parts(f'fill="{GOLD}"')
    body.append(f'<circle cx="{cx}" cy="{cy}" r="{hole}" fill="{TILE}" stroke="{GOLD_EDGE}" '
                f'stroke-width="{hole_edge}"/>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!-- SPDX-License-Identifier: MIT -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{grid}" height="{grid}" '
            f'viewBox="0 0 {grid} {grid}">\n  ' + "\n  ".join(body) + "\n</svg>\n")


def render(source, size):
    out = HERE / f"velantrix-{size}.png"
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(out),
                    str(source)], check=True)
    # No dates or tool names in the file, so drawing again changes nothing that did not change.
    subprocess.run(["convert", str(out), "-strip", f"PNG32:{out}"], check=True)
    print(out.name)


def main():
    scalable = HERE / "velantrix.svg"
    scalable.write_text(svg(LARGE))
    for size, layout in LAYOUTS.items():
        source = HERE / f"velantrix-{size}.svg"
        source.write_text(svg(layout))
        render(source, size)
    for size in SCALED:
        render(scalable, size)


if __name__ == "__main__":
    main()
