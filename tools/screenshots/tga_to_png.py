#!/usr/bin/env python3
"""Converts an uncompressed 24- or 32-bit TGA image (as the game and the
screenshots tool write them) to an RGB PNG, the right way up:
    tga_to_png.py IN.tga OUT.png
Standard library only."""

import struct
import sys
import zlib


def read_tga(path):
    data = open(path, "rb").read()
    if len(data) < 18:
        raise ValueError("%s: too short for a TGA header" % path)
    id_length, image_type = data[0], data[2]
    width, height = struct.unpack("<HH", data[12:16])
    depth, descriptor = data[16], data[17]
    if image_type != 2 or depth not in (24, 32):
        raise ValueError("%s: not an uncompressed 24/32-bit TGA" % path)
    bpp = depth // 8
    start = 18 + id_length
    pixels = data[start:start + width * height * bpp]
    if len(pixels) != width * height * bpp:
        raise ValueError("%s: pixel data cut short" % path)
    rows = []
    for y in range(height):
        row = bytearray()
        line = pixels[y * width * bpp:(y + 1) * width * bpp]
        for x in range(width):
            b, g, r = line[x * bpp:x * bpp + 3]
            row += bytes((r, g, b))
        rows.append(bytes(row))
    # Rows run bottom-up unless the descriptor says top-down.
    if not descriptor & 0x20:
        rows.reverse()
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: tga_to_png.py IN.tga OUT.png\n")
        return 2
    try:
        write_png(sys.argv[2], *read_tga(sys.argv[1]))
    except (OSError, ValueError) as e:
        sys.stderr.write("tga_to_png: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
