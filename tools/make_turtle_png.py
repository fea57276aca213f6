#!/usr/bin/env python3
"""Draws the turtle template: a 60 x 60 RGBA PNG of a dark turtle seen from
above, head up. Run from anywhere; writes src/turtle/turtle.png.

Everything is drawn as sets of opaque pixels; the checks at the end guard the
properties the rotation code and its tests rely on."""

import pathlib
import struct
import zlib

SIZE = 60
AXIS = 29.5  # the picture is mirrored about the line between columns 29 and 30

# Colours: every sample stays between 0 and 25 so the turtle reads as black.
SKIN = (14, 17, 12)
EYE = (0, 0, 0)
SHELL = (22, 25, 19)
SCUTE_LINE = (8, 10, 6)
RIM = (5, 7, 4)

# Row -> (first column, last column) of the left half; mirrored to the right.
HEAD_ROWS = {15: (29, 29), 16: (28, 29), 17: (28, 29), 18: (28, 29), 19: (28, 29)}
LEG_ROWS = {
    20: (22, 23), 21: (21, 23), 22: (20, 22), 23: (20, 21),  # front legs
    32: (20, 21), 33: (20, 22), 34: (21, 23), 35: (22, 23),  # hind legs
}
# The tail bends to one side at its tip, so the drawing is not quite mirrored.
TAIL = {(29, 36), (30, 36), (29, 37), (30, 37), (30, 38)}
EYES = {(28, 16), (31, 16)}
SHELL_CENTRE_Y = 27.5
SHELL_HALF_WIDTH = 8.5
SHELL_HALF_HEIGHT = 8.5
SCUTE_ROWS = (24, 31)


def mirrored_spans(rows):
    pixels = set()
    for y, (first, last) in rows.items():
        for x in range(first, last + 1):
            pixels.add((x, y))
            pixels.add((SIZE - 1 - x, y))
    return pixels


def shell():
    pixels = set()
    for y in range(SIZE):
        for x in range(SIZE):
            dx = (x - AXIS) / SHELL_HALF_WIDTH
            dy = (y - SHELL_CENTRE_Y) / SHELL_HALF_HEIGHT
            if dx * dx + dy * dy <= 1.0:
                pixels.add((x, y))
    return pixels


def shell_colour(x, y, shell_pixels):
    neighbours = ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))
    if any(n not in shell_pixels for n in neighbours):
        return RIM
    if x in (29, 30) or y in SCUTE_ROWS:
        return SCUTE_LINE
    return SHELL


def draw():
    shell_pixels = shell()
    skin = mirrored_spans(HEAD_ROWS) | mirrored_spans(LEG_ROWS) | TAIL
    pixels = {}
    for p in skin:
        pixels[p] = SKIN
    for p in shell_pixels:
        pixels[p] = shell_colour(*p, shell_pixels)
    for p in EYES:
        pixels[p] = EYE
    return pixels


def check(pixels):
    assert len(pixels) == 279, len(pixels)
    xs = [x for x, _ in pixels]
    ys = [y for _, y in pixels]
    assert (min(xs), max(xs), min(ys), max(ys)) == (20, 39, 15, 38)
    assert all(0 <= s <= 25 for colour in pixels.values() for s in colour)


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
    out = pathlib.Path(__file__).resolve().parent.parent / "src" / "turtle" / "turtle.png"
    out.write_bytes(png(pixels))


if __name__ == "__main__":
    main()
