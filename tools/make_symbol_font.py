#!/usr/bin/python3
"""Makes the music editor's symbol font, "Telvaro Notes", from Euterpe.

The symbol view shows one letter per note or rest, and this font draws each
letter as its symbol:

    w  whole note        W  whole rest
    d  dotted half       D  dotted half rest
    h  half              H  half rest
    j  dotted quarter    J  dotted quarter rest
    q  quarter           Q  quarter rest
    i  dotted eighth     I  dotted eighth rest
    e  eighth            E  eighth rest
    s  sixteenth         S  sixteenth rest

Each letter is one glyph of its own width; a dotted value is the note or rest
outline and the augmentation dot drawn into that one glyph. The font holds
nothing else but a blank space and the required .notdef box, so no other
character can come out of it looking like a note.

Source: Euterpe 1.1 by Ben Laenen, from Debian's fonts-oflb-euterpe
(/usr/share/fonts/truetype/euterpe/Euterpe.ttf), under the SIL Open Font
License 1.1. "Euterpe" is a Reserved Font Name, so the result carries
another family name; src/music/fonts/OFL.txt is its licence.

Needs fontTools (Debian: python3-fonttools python3-munkres) and runs with
Debian's interpreter:

    /usr/bin/python3 tools/make_symbol_font.py [--source Euterpe.ttf] [--output file.ttf]

The output is byte for byte the same on every run from the same source, and
the font is committed, so a build never needs fontTools.
"""

import argparse
import pathlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

REPO = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_SOURCE = pathlib.Path("/usr/share/fonts/truetype/euterpe/Euterpe.ttf")
DEFAULT_OUTPUT = REPO / "src/music/fonts/TelvaroNotes.ttf"

FAMILY = "Telvaro Notes"
VERSION = "Version 1.0"
COPYRIGHT = ("Copyright (c) 2008, Ben Laenen (benlaenen@gmail.com), "
             "with Reserved Font Name Euterpe.")
DESCRIPTION = ("Note and rest symbols on the letters w d h j q i e s (notes) and "
               "W D H J Q I E S (rests). A Modified Version of Euterpe 1.1 "
               "under another name.")
LICENSE = "This Font Software is licensed under the SIL Open Font License, Version 1.1."
LICENSE_URL = "https://openfontlicense.org"

# Source code points (Unicode's musical symbols block).
WHOLE_NOTE, HALF_NOTE, QUARTER_NOTE, EIGHTH_NOTE, SIXTEENTH_NOTE = range(0x1D15D, 0x1D162)
WHOLE_REST, HALF_REST, QUARTER_REST, EIGHTH_REST, SIXTEENTH_REST = range(0x1D13B, 0x1D140)
AUGMENTATION_DOT = 0x1D16D

# letter -> (glyph name, source symbol, dotted)
SYMBOLS = {
    "w": ("note.whole", WHOLE_NOTE, False),
    "d": ("note.half.dotted", HALF_NOTE, True),
    "h": ("note.half", HALF_NOTE, False),
    "j": ("note.quarter.dotted", QUARTER_NOTE, True),
    "q": ("note.quarter", QUARTER_NOTE, False),
    "i": ("note.eighth.dotted", EIGHTH_NOTE, True),
    "e": ("note.eighth", EIGHTH_NOTE, False),
    "s": ("note.sixteenth", SIXTEENTH_NOTE, False),
    "W": ("rest.whole", WHOLE_REST, False),
    "D": ("rest.half.dotted", HALF_REST, True),
    "H": ("rest.half", HALF_REST, False),
    "J": ("rest.quarter.dotted", QUARTER_REST, True),
    "Q": ("rest.quarter", QUARTER_REST, False),
    "I": ("rest.eighth.dotted", EIGHTH_REST, True),
    "E": ("rest.eighth", EIGHTH_REST, False),
    "S": ("rest.sixteenth", SIXTEENTH_REST, False),
}

# Font units (the source's 2048 per em). A note's dot sits beside its head,
# a rest's in the staff space above the middle line the half rest stands on;
# both keep the source's gap between symbol and dot.
DOT_GAP = 160
NOTEHEAD_TOP = 444
REST_DOT_CENTRE = 1018
# The line holds the tallest stem with some air above and leaves room below
# the noteheads for the caret and the selection.
ASCENT = 1850
DESCENT = 300


def bounds(glyph_set, name):
    pen = BoundsPen(glyph_set)
    glyph_set[name].draw(pen)
    return pen.bounds


def head_right(glyph_set, name):
    """Right edge of what a note draws at the height of its head: the head,
    the stem and, for the eighth, the tail of the flag, which the dot clears."""
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    return max(pt[0] for _, points in pen.value for pt in points
               if pt is not None and pt[1] <= NOTEHEAD_TOP)


def box(pen, x0, y0, x1, y1, clockwise=True):
    corners = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    if not clockwise:
        corners.reverse()
    pen.moveTo(corners[0])
    for corner in corners[1:]:
        pen.lineTo(corner)
    pen.closePath()


def build(source_path):
    source = TTFont(source_path)
    cmap = source.getBestCmap()
    glyph_set = source.getGlyphSet()
    source_metrics = source["hmtx"]
    dot = cmap[AUGMENTATION_DOT]
    dot_xmin, dot_ymin, dot_xmax, dot_ymax = bounds(glyph_set, dot)

    glyphs = {}
    advances = {}

    # The customary hollow box for characters the font lacks: the inner box
    # runs the other way, so it is cut out of the outer one.
    notdef = TTGlyphPen(None)
    box(notdef, 100, 0, 900, 1400)
    box(notdef, 180, 80, 820, 1320, clockwise=False)
    glyphs[".notdef"] = notdef.glyph()
    advances[".notdef"] = 1000

    glyphs["space"] = TTGlyphPen(None).glyph()
    advances["space"] = source_metrics[cmap[0x20]][0]

    mapping = {0x20: "space"}
    for letter, (name, code_point, dotted) in SYMBOLS.items():
        symbol = cmap[code_point]
        pen = TTGlyphPen(None)
        glyph_set[symbol].draw(pen)
        advance, _ = source_metrics[symbol]
        xmin, _, xmax, _ = bounds(glyph_set, symbol)
        if dotted:
            is_rest = name.startswith("rest.")
            right = xmax if is_rest else head_right(glyph_set, symbol)
            dx = right + DOT_GAP - dot_xmin
            dy = REST_DOT_CENTRE - (dot_ymin + dot_ymax) / 2 if is_rest else 0
            glyph_set[dot].draw(TransformPen(pen, (1, 0, 0, 1, dx, round(dy))))
            # Keep the source's right side bearing after the dot.
            advance = max(advance, round(dx + dot_xmax + (advance - xmax)))
        glyphs[name] = pen.glyph()
        advances[name] = advance
        mapping[ord(letter)] = name

    order = [".notdef", "space"] + [SYMBOLS[letter][0] for letter in SYMBOLS]
    builder = FontBuilder(source["head"].unitsPerEm, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(mapping)
    builder.setupGlyf({name: glyphs[name] for name in order})
    glyf = builder.font["glyf"]
    builder.setupHorizontalMetrics({name: (advances[name], getattr(glyf[name], "xMin", 0)) for name in order})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({
        "copyright": COPYRIGHT,
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{FAMILY} {VERSION}",
        "fullName": FAMILY,
        "version": VERSION,
        "psName": FAMILY.replace(" ", "") + "-Regular",
        "description": DESCRIPTION,
        "licenseDescription": LICENSE,
        "licenseInfoURL": LICENSE_URL,
    })
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                     usWinAscent=ASCENT, usWinDescent=DESCENT, fsType=0,
                     achVendID="NONE", ulCodePageRange1=1)
    builder.setupPost()
    builder.setupHead(unitsPerEm=source["head"].unitsPerEm, fontRevision=1.0,
                      created=source["head"].created, modified=source["head"].created)
    builder.font["OS/2"].recalcUnicodeRanges(builder.font)
    builder.font.recalcTimestamp = False
    return builder.font


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", type=pathlib.Path, default=DEFAULT_SOURCE)
    parser.add_argument("--output", type=pathlib.Path, default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    font = build(args.source)
    args.output.parent.mkdir(parents=True, exist_ok=True)
    font.save(args.output)
    print(f"{args.output}: {args.output.stat().st_size} bytes")


if __name__ == "__main__":
    main()
