#!/usr/bin/python3
"""Draws the program's icon, a black line drawing on white of the three charts
it draws, into ui/resources/: the scalable SVG and a PNG for every size the
hicolor theme gets (fivecharts-<size>.png).

From 32 pixels up the PNGs are the SVG's drawing, with every line's width a
whole number of pixels and its edges on pixel boundaries, so that axes and bars
stay sharp and only the circle and the slanted lines are smoothed. At 16 and 24
pixels that drawing would be a grey blur: those two are drawn by hand, pixel by
pixel, in black and white, with four bars at 16.

Run it (python3 with PIL) after changing the drawing and commit what it writes;
the build compiles the PNGs into the program and installs them.
"""

import math
import pathlib

from PIL import Image, ImageDraw

RESOURCES = pathlib.Path(__file__).resolve().parent.parent / "ui" / "resources"

# The drawing on a 32 x 32 grid, lines one unit wide: the pie, its circle and
# three sector boundaries from its centre; the line chart over its two axes;
# the bar chart of five bars over its two axes.
CENTRE = (9.5, 9.5)
RADIUS = 7
RADII = [(16.5, 9.5), (5, 15), (7, 3)]
BAR_EDGES = [4.5, 9.5, 14.5, 19.5, 24.5, 29.5]
BAR_TOPS = [24.5, 20.5, 22.5, 18.5, 26.5]
BAR_BASE = 29.5
PATHS = [
    [(19.5, 2.5), (19.5, 13.5), (30.5, 13.5)],
    [(19.5, 13.5), (22.5, 8.5), (25.5, 10.5), (28.5, 4.5)],
    [(1.5, 17.5), (1.5, 29.5), (30.5, 29.5)],
] + [[(BAR_EDGES[i], BAR_BASE), (BAR_EDGES[i], top), (BAR_EDGES[i + 1], top),
      (BAR_EDGES[i + 1], BAR_BASE)] for i, top in enumerate(BAR_TOPS)]

# "#" is black, "." white.
DRAWN_BY_HAND = {
    16: """
..###....#......
.#.#.#...#.....#
#..#..#..#....#.
#..####..#.##.#.
#.#...#..##..#..
.#...#...##.....
..###....#######
................
#...............
#..........####.
#....####..#..#.
#....#..####..#.
#.####..#..#..#.
#.#..#..#..#..#.
#.#..#..#..#..#.
################
""",
    24: """
........................
....#####....#..........
...#.#...#...#.......#..
..#..#....#..#.......#..
.#....#....#.#......#...
.#....#....#.#......#...
.#....######.#..#..#....
.#...#.....#.#.#.#.#....
.#..#......#.#.#..#.....
..#.#.....#..##.........
...#.....#...##.........
....#####....##########.
........................
#.......................
#.............#####.....
#.....#####...#...#.....
#.....#...#...#...#.....
#.....#...#####...#.....
#.#####...#...#...#.....
#.#...#...#...#...#.....
#.#...#...#...#...#####.
#.#...#...#...#...#...#.
########################
........................
""",
}

SIZES = [16, 24, 32, 48, 64, 128, 256]
SUPERSAMPLING = 8


def drawn_by_hand(size):
    rows = DRAWN_BY_HAND[size].split()
    assert len(rows) == size and all(len(row) == size for row in rows), size
    image = Image.new("L", (size, size), 255)
    for y, row in enumerate(rows):
        for x, cell in enumerate(row):
            if cell == "#":
                image.putpixel((x, y), 0)
    return image


def drawn_to_scale(size):
    scale = size / 32
    width = max(1, round(scale))

    # A line's centre goes where its edges fall on pixel boundaries.
    def snap(value):
        return round(value * scale - width / 2) + width / 2

    def point(p):
        return (snap(p[0]), snap(p[1]))

    # Drawn at SUPERSAMPLING times the size, then averaged down. PIL fills a
    # shape's boundary pixels too: every shape is drawn half a fine pixel
    # smaller all round, which leaves the pixels whose centres lie inside.
    ss = SUPERSAMPLING
    inset = 0.5 / ss
    image = Image.new("L", (size * ss, size * ss), 255)
    draw = ImageDraw.Draw(image)

    def fine(x, y):
        return (x * ss, y * ss)

    def segment(a, b):
        # A line with square ends: a rectangle reaching half its width past
        # both end points.
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        half = width / 2 - inset
        ux, uy = dx / length * half, dy / length * half
        corners = [(a[0] - ux - uy, a[1] - uy + ux), (b[0] + ux - uy, b[1] + uy + ux),
                   (b[0] + ux + uy, b[1] + uy - ux), (a[0] - ux + uy, a[1] - uy - ux)]
        draw.polygon([fine(x, y) for x, y in corners], fill=0)

    centre = point(CENTRE)
    radius = snap(RADII[0][0]) - snap(CENTRE[0])
    outer, inner = radius + width / 2 - inset, radius - width / 2 - inset
    draw.ellipse([fine(centre[0] - outer, centre[1] - outer), fine(centre[0] + outer, centre[1] + outer)],
                 fill=0)
    draw.ellipse([fine(centre[0] - inner, centre[1] - inner), fine(centre[0] + inner, centre[1] + inner)],
                 fill=255)
    segment(centre, point(RADII[0]))
    for end in RADII[1:]:
        segment(centre, (centre[0] + (end[0] - CENTRE[0]) * radius / RADIUS,
                         centre[1] + (end[1] - CENTRE[1]) * radius / RADIUS))
    for path in PATHS:
        points = [point(p) for p in path]
        for a, b in zip(points, points[1:]):
            segment(a, b)
    return image.reduce(ss)


def svg():
    def number(value):
        return f"{value:g}"

    def path(points):
        return "M" + " L".join(f"{number(x)} {number(y)}" for x, y in points)

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- The program's icon: the three charts it draws, as a black line drawing on white.",
        "     Written by tools/draw_icon.py, with the PNGs of every size. -->",
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        '  <rect x="0" y="0" width="32" height="32" fill="#ffffff"/>',
        '  <g fill="none" stroke="#000000" stroke-width="1" stroke-linecap="square">',
        f'    <circle cx="{number(CENTRE[0])}" cy="{number(CENTRE[1])}" r="{RADIUS}"/>',
    ]
    lines += [f'    <path d="{path([CENTRE, end])}"/>' for end in RADII]
    lines += [f'    <path d="{path(points)}"/>' for points in PATHS]
    lines += ["  </g>", "</svg>", ""]
    return "\n".join(lines)


def main():
    (RESOURCES / "fivecharts.svg").write_text(svg())
    for size in SIZES:
        image = drawn_by_hand(size) if size in DRAWN_BY_HAND else drawn_to_scale(size)
        image.save(RESOURCES / f"fivecharts-{size}.png", optimize=True)


if __name__ == "__main__":
    main()
