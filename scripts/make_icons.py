#!/usr/bin/env python3
"""Draws the main window's toolbar and navigation icons as PNG files, the same in every desktop
theme: python3 scripts/make_icons.py data/icons/controls
Each icon is a few shapes on a unit square, sampled 8 x 8 times per pixel, written at 16 and 32
pixels (name.png, name@2x.png). Only the standard library is needed."""
import math
import os
import struct
import sys
import zlib

INK = (0x2b, 0x3f, 0x4e)       # outlines and arrows
GREEN = (0x2e, 0x8b, 0x57)
BLUE = (0x2f, 0x6f, 0xb5)
RED = (0xc0, 0x39, 0x2b)
FOLDER = (0xe8, 0xb9, 0x4a)
WHITE = (0xff, 0xff, 0xff)


def polygon(points):
    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(x1, y1, x2, y2, width):
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        return (x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, width, start, end):
    """A ring from angle start to end (degrees, counter-clockwise, 0 = right, y down)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (a - start) % 360 <= (end - start) % 360
    return inside


def triangle_right(x, y, w, h):
    return polygon([(x, y), (x + w, y + h / 2), (x, y + h)])


def triangle_left(x, y, w, h):
    return polygon([(x + w, y), (x, y + h / 2), (x + w, y + h)])


def bar(x, y, w, h):
    return polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])


ICONS = {
    "open": [(INK, polygon([(.06, .22), (.40, .22), (.48, .32), (.94, .32), (.94, .84), (.06, .84)])),
             (FOLDER, polygon([(.12, .28), (.37, .28), (.45, .38), (.88, .38), (.88, .78), (.12, .78)]))],
    "delete": [(INK, bar(.22, .26, .56, .64)), (WHITE, bar(.29, .33, .42, .50)),
               (INK, bar(.14, .14, .72, .08)), (INK, bar(.40, .06, .20, .08)),
               (INK, bar(.37, .38, .07, .38)), (INK, bar(.56, .38, .07, .38))],
    "start": [(GREEN, triangle_right(.20, .10, .66, .80))],
    "info": [(BLUE, disc(.5, .5, .44)), (WHITE, disc(.5, .27, .08)), (WHITE, bar(.42, .41, .16, .36))],
    "update": [(GREEN, arc(.5, .52, .31, .14, 70, 340)),
               (GREEN, polygon([(.46, .02), (.72, .21), (.46, .40)]))],
    "help": [(BLUE, disc(.5, .5, .44)), (WHITE, arc(.5, .38, .15, .11, 300, 180)),
             (WHITE, segment(.57, .50, .5, .58, .11)), (WHITE, disc(.5, .75, .075))],
    "quit": [(RED, segment(.18, .18, .82, .82, .20)), (RED, segment(.82, .18, .18, .82, .20))],
    "first": [(INK, bar(.12, .18, .12, .64)), (INK, triangle_left(.26, .18, .32, .64)),
              (INK, triangle_left(.56, .18, .32, .64))],
    "previous": [(INK, triangle_left(.10, .18, .40, .64)), (INK, triangle_left(.50, .18, .40, .64))],
    "next": [(INK, triangle_right(.10, .18, .40, .64)), (INK, triangle_right(.50, .18, .40, .64))],
    "last": [(INK, triangle_right(.12, .18, .32, .64)), (INK, triangle_right(.42, .18, .32, .64)),
             (INK, bar(.76, .18, .12, .64))],
    # The toolbar's button for what does not fit: two chevrons.
    "more": [(INK, segment(.22, .24, .46, .50, .13)), (INK, segment(.46, .50, .22, .76, .13)),
             (INK, segment(.52, .24, .76, .50, .13)), (INK, segment(.76, .50, .52, .76, .13))],
}


def render(shapes, size, samples=8):
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + .5) / samples) / size
                    y = (py + (sy + .5) / samples) / size
                    colour = None
                    for c, inside in shapes:  # later shapes lie on top
                        if inside(x, y):
                            colour = c
                    if colour:
                        r += colour[0]; g += colour[1]; b += colour[2]; a += 1
            n = samples * samples
            row += bytes([round(r / a) if a else 0, round(g / a) if a else 0,
                          round(b / a) if a else 0, round(255 * a / n)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, rgba):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rgba, 9)) + chunk(b"IEND", b""))


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, shapes in ICONS.items():
    for size, suffix in ((16, ""), (32, "@2x")):
        with open(os.path.join(out, f"{name}{suffix}.png"), "wb") as f:
            f.write(png(size, size, render(shapes, size)))
