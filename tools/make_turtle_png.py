#!/usr/bin/env python3
"""Draws the turtle template: a 60 x 60 RGBA PNG of a green turtle seen from
above, head up, with a two-tone outline. Run from anywhere; writes
src/turtle/turtle.png.

The turtle has to stay visible wherever a pupil sends it: on the white canvas
and on lines of any of the 16 palette colours. Its silhouette is therefore
ringed twice, dark outside and bright inside, so that one of the two rings
stands out on any background. Every pixel is either opaque or fully
transparent; the rotation blends the edges.

The checks at the end guard the properties the rotation code and its tests
rely on, and the contrast with every palette colour."""

import math
import pathlib
import re
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SIZE = 60
AXIS = 29.5  # the picture is mirrored about the line between columns 29 and 30
CENTRE = (29.5, 29.5)  # the point the rotation turns about
# Everything lies within this distance of the centre, so that no turn of the
# 60 x 60 picture cuts anything off.
REACH = 29.0

OUTLINE_DARK = (10, 32, 12)
OUTLINE_BRIGHT = (196, 250, 84)
SKIN = (86, 168, 58)
SHELL = (22, 104, 42)
SHELL_RIM = (10, 56, 20)
SCUTE_LINE = (70, 150, 62)
EYE = (0, 0, 0)

# The contrast the outline keeps with every palette colour (the ratio of the
# accessibility guidelines for large shapes).
MIN_CONTRAST = 3.0


def ellipse(cx, cy, rx, ry, turn=0.0):
    """The pixels whose centres lie in an ellipse turned by `turn` degrees."""
    c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))
    pixels = set()
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - cx, y - cy
            u, v = dx * c + dy * s, -dx * s + dy * c
            if (u / rx) ** 2 + (v / ry) ** 2 <= 1.0:
                pixels.add((x, y))
    return pixels


def mirrored(pixels):
    return pixels | {(SIZE - 1 - x, y) for x, y in pixels}


def triangle(a, b, c):
    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    pixels = set()
    for y in range(SIZE):
        for x in range(SIZE):
            d = (side(a, b, (x, y)), side(b, c, (x, y)), side(c, a, (x, y)))
            if min(d) >= 0 or max(d) <= 0:
                pixels.add((x, y))
    return pixels


def near_segment(p, a, b, width):
    (px, py), (ax, ay), (bx, by) = p, a, b
    t = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * (bx - ax)), py - (ay + t * (by - ay))) <= width / 2


def neighbours4(x, y):
    return ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))


def neighbours8(x, y):
    return [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy]


SHELL_ELLIPSE = (AXIS, 31.5, 15.5, 18.0)
INNER_PLATE = (AXIS, 31.0, 6.5, 8.0)


def shell_colour(x, y, shell):
    if any(n not in shell for n in neighbours4(x, y)):
        return SHELL_RIM
    cx, cy, rx, ry = INNER_PLATE
    r = math.hypot((x - cx) / rx, (y - cy) / ry)
    if 0.85 <= r <= 1.15:
        return SCUTE_LINE
    if r > 1.0:
        # Spokes from the central plate to the rim, one above, one below and
        # two to each side.
        centre = (cx, cy)
        for angle in (90, 270, 30, 150, 210, 330):
            a = math.radians(angle)
            rim = (cx + math.cos(a) * 20, cy - math.sin(a) * 20)
            if near_segment((x, y), centre, rim, 1.6):
                return SCUTE_LINE
    return SHELL


def draw():
    head = ellipse(AXIS, 9.0, 6.0, 7.5)
    neck = {(x, y) for x in range(25, 35) for y in range(12, 20)}
    front_leg = mirrored(ellipse(13.5, 18.5, 7.5, 4.5, turn=35))
    hind_leg = mirrored(ellipse(15.0, 45.0, 7.0, 4.5, turn=-35))
    tail = ellipse(AXIS, 50.5, 3.6, 6.8)
    shell = ellipse(*SHELL_ELLIPSE)
    body = head | neck | front_leg | hind_leg | tail | shell

    dark = {p for p in body if any(n not in body for n in neighbours4(*p))}
    bright = {p for p in body - dark if any(n in dark for n in neighbours8(*p))}

    pixels = {}
    for p in body:
        pixels[p] = SKIN
    for p in shell:
        pixels[p] = shell_colour(*p, shell)
    for x in (27, 28, 31, 32):
        for y in (6, 7):
            pixels[(x, y)] = EYE
    for p in bright:
        pixels[p] = OUTLINE_BRIGHT
    for p in dark:
        pixels[p] = OUTLINE_DARK
    return pixels


def palette():
    """The 16 palette colours, read from src/turtle/palette.cpp."""
    text = (ROOT / "src" / "turtle" / "palette.cpp").read_text(encoding="utf-8")
    found = re.findall(r"qRgb\(0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2})\)", text)
    colours = [tuple(int(v, 16) for v in c) for c in found]
    assert len(colours) == 16, colours
    return colours


def luminance(colour):
    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(v) for v in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a) + 0.05, luminance(b) + 0.05
    return max(la, lb) / min(la, lb)


def check(pixels):
    assert len(pixels) == 1390, len(pixels)
    xs = [x for x, _ in pixels]
    ys = [y for _, y in pixels]
    assert (min(xs), max(xs), min(ys), max(ys)) == (7, 52, 2, 57), (min(xs), max(xs), min(ys), max(ys))
    assert all(math.hypot(x - CENTRE[0], y - CENTRE[1]) <= REACH for x, y in pixels)
    # Mirrored left to right, head at the top.
    assert all(pixels.get((SIZE - 1 - x, y)) == c for (x, y), c in pixels.items())
    assert min(y for x, y in pixels if x in (29, 30)) == min(ys)
    # Along the whole silhouette, within a pixel of every edge pixel, one of
    # the two outline rings stands out against every palette colour.
    edge = [p for p in pixels if any(n not in pixels for n in neighbours4(*p))]
    for background in palette():
        for p in edge:
            near = [p] + [n for n in neighbours8(*p) if n in pixels]
            best = max(contrast(pixels[q], background) for q in near)
            assert best >= MIN_CONTRAST, (p, background, best)


def png(pixels):
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter type None
        for x in range(SIZE):
            colour = pixels.get((x, y))
            rows.extend(colour + (255,) if colour else (0, 0, 0, 0))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    pixels = draw()
    check(pixels)
    (ROOT / "src" / "turtle" / "turtle.png").write_bytes(png(pixels))


if __name__ == "__main__":
    main()
