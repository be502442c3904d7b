#!/usr/bin/env python3
"""Build the splash window's outline from the splash picture.

Renders splash-147.svg (rsvg-convert), reads its alpha channel (ImageMagick
convert), and writes splash-outline.txt: one rectangle per line, "x y width
height" in pixels, rows from top to bottom and left to right within a row.

The picture is cut into horizontal bands BAND pixels high.  In each band the
columns holding a pixel with alpha >= THRESHOLD in any row of the band are
collected into runs; each run becomes one rectangle, so the rectangles cover
the whole visible picture.  Runs closer than MIN_GAP pixels are joined, and a
band whose runs equal those of the band above is merged into it.

Usage: tools/make-outline.py [picture.svg] [outline.txt]
       (defaults: splash-147.svg and splash-outline.txt next to tools/)
"""
import os
import subprocess
import sys

BAND = 9
THRESHOLD = 128
MIN_GAP = 4

here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
svg = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "splash-147.svg")
out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "splash-outline.txt")

png = subprocess.run(["rsvg-convert", svg], check=True, capture_output=True).stdout
size = subprocess.run(["convert", "png:-", "-format", "%w %h", "info:"], input=png,
                      check=True, capture_output=True).stdout.split()
width, height = int(size[0]), int(size[1])
alpha = subprocess.run(["convert", "png:-", "-alpha", "extract", "-depth", "8", "gray:-"],
                       input=png, check=True, capture_output=True).stdout
assert len(alpha) == width * height, "unexpected alpha size"


def runs(top, bottom):
    cols = [any(alpha[y * width + x] >= THRESHOLD for y in range(top, bottom))
            for x in range(width)]
    found, x = [], 0
    while x < width:
        if cols[x]:
            start = x
            while x < width and cols[x]:
                x += 1
            if found and start - found[-1][1] < MIN_GAP:
                found[-1] = (found[-1][0], x)
            else:
                found.append((start, x))
        else:
            x += 1
    return found


bands = []  # [top, bottom, runs]
for top in range(0, height, BAND):
    bottom = min(top + BAND, height)
    r = runs(top, bottom)
    if not r:
        continue
    if bands and bands[-1][1] == top and bands[-1][2] == r:
        bands[-1][1] = bottom
    else:
        bands.append([top, bottom, r])

with open(out, "w") as f:
    for top, bottom, r in bands:
        for left, right in r:
            f.write(f"{left} {top} {right - left} {bottom - top}\n")
print(f"{out}: {sum(len(b[2]) for b in bands)} rectangles, picture {width} x {height}")
