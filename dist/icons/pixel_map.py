#!/usr/bin/env python3
"""Turns a hand-drawn pixel map of the icon into a PNG, in the game's 16 colours.

The smallest icons (16 and 24 px, a title bar and a taskbar at 100 %) are drawn pixel by
pixel, since the smiling ball scaled down from the SVG blurs into grey there. A map is a
text file: each line one row of pixels, each character one pixel, a hexadecimal digit
for a colour of the game's palette (0 black ... e yellow, f white) or '.' for a clear
pixel; lines starting with '#' are comments. The palette is read from picture/screen.cpp,
so the icons cannot drift from the colours the game draws in.

Usage: python3 dist/icons/pixel_map.py MAP.txt OUT.png
       python3 dist/icons/pixel_map.py --palette OUT.png   (the 16 colours, 16 x 1 px,
       for ImageMagick's -remap)
"""
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN_CPP = os.path.join(HERE, "..", "..", "picture", "screen.cpp")


def palette():
    """The 16 colours of PALETTE in picture/screen.cpp, as (r, g, b) in index order."""
    with open(SCREEN_CPP, encoding="utf-8") as source:
        text = source.read()
    table = re.search(r"PALETTE = \{\{(.*?)\}\};", text, re.S)
    if table is None:
        sys.exit(f"no PALETTE table in {SCREEN_CPP}")
    colours = [tuple(int(v) for v in c) for c in
               re.findall(r"\{(\d+),\s*(\d+),\s*(\d+)\}", table.group(1))]
    if len(colours) != 16:
        sys.exit(f"PALETTE in {SCREEN_CPP} has {len(colours)} colours, not 16")
    return colours


def read_map(path):
    """The map's rows of characters, square, each a palette digit or '.'."""
    with open(path, encoding="utf-8") as source:
        rows = [line.rstrip("\n") for line in source if not line.startswith("#")]
    rows = [row for row in rows if row]
    for number, row in enumerate(rows, 1):
        if len(row) != len(rows):
            sys.exit(f"{path}: row {number} is {len(row)} pixels wide, not {len(rows)}")
        if not re.fullmatch(r"[0-9a-f.]*", row):
            sys.exit(f"{path}: row {number} holds a character other than 0-9, a-f and '.'")
    return rows


def rgba_rows(rows, colours):
    """Each row as RGBA bytes: a digit's colour opaque, '.' clear black."""
    out = []
    for row in rows:
        pixels = bytearray()
        for ch in row:
            pixels += bytes((0, 0, 0, 0)) if ch == "." else bytes(colours[int(ch, 16)] + (255,))
        out.append(bytes(pixels))
    return out


def png(width, rows):
    """An 8-bit RGBA PNG of these rows, nothing else in it (no time stamp: the same map
    makes the same bytes)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
            chunk(b"IEND", b""))


def main(args):
    if len(args) != 2:
        sys.exit(__doc__)
    colours = palette()
    if args[0] == "--palette":
        image = png(16, [b"".join(bytes(c + (255,)) for c in colours)])
    else:
        rows = read_map(args[0])
        image = png(len(rows), rgba_rows(rows, colours))
    with open(args[1], "wb") as out:
        out.write(image)


if __name__ == "__main__":
    main(sys.argv[1:])
