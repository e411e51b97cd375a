#!/usr/bin/env python3
"""Converts a screenshot the game wrote (F12, uncompressed TGA) into a PNG,
top row first, as the pictures in docs/ are kept.

  tools/tga_to_png.py SHOT.tga OUT.png

Plain Python: no imaging library needed."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from look_metrics import read_tga  # noqa: E402


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: tga_to_png.py SHOT.tga OUT.png\n")
        return 2
    width, height, rows = read_tga(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
