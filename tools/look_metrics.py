#!/usr/bin/env python3
"""Measures how a screenshot reads: the mean colours of the hero, the balls
and the monsters and how far apart they are, the share of pure black pixels,
and the contrast of HUD text against the pixels around it.

  tools/look_metrics.py [--marks MARKS] [--text X Y W H]... SHOT.tga

SHOT is a screenshot the game wrote (F12, uncompressed TGA). MARKS is the
file levelbot writes beside its screenshot (one "kind x y radius" line per
entity, in pixels from the top left). Each --text box (pixels from the top
left) holds one line of HUD text: its text pixels are told from its
background by the largest gap in brightness (Otsu's threshold), and the
contrast ratio is that of their mean relative luminances, as WCAG defines
it. Plain Python: no imaging library needed.
"""

import argparse
import math
import sys


def read_tga(path):
    """(width, height, rows of (r, g, b)) with the first row at the top."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 18:
        raise ValueError("%s: not a TGA file" % path)
    id_length, colour_map, kind = data[0], data[1], data[2]
    width = data[12] | data[13] << 8
    height = data[14] | data[15] << 8
    bits, descriptor = data[16], data[17]
    if kind != 2 or colour_map != 0 or bits not in (24, 32):
        raise ValueError("%s: only uncompressed 24/32-bit TGA is read" % path)
    step = bits // 8
    start = 18 + id_length
    if len(data) < start + width * height * step:
        raise ValueError("%s: truncated" % path)
    rows = []
    for y in range(height):
        base = start + y * width * step
        rows.append([(data[base + x * step + 2], data[base + x * step + 1], data[base + x * step])
                     for x in range(width)])
    if not descriptor & 0x20:  # rows stored bottom-up
        rows.reverse()
    return width, height, rows


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def mean(colours):
    n = len(colours)
    return tuple(sum(c[i] for c in colours) / n for i in range(3)) if n else None


def disc(rows, x, y, r):
    """The pixels within r of (x, y)."""
    height, width = len(rows), len(rows[0])
    out = []
    for j in range(max(0, int(y - r)), min(height, int(y + r) + 1)):
        for i in range(max(0, int(x - r)), min(width, int(x + r) + 1)):
            if (i - x) ** 2 + (j - y) ** 2 <= r * r:
                out.append(rows[j][i])
    return out


def otsu(values):
    """The threshold that best splits the values into two groups."""
    histogram = [0] * 256
    for v in values:
        histogram[min(255, int(v))] += 1
    total = len(values)
    total_sum = sum(i * h for i, h in enumerate(histogram))
    best, threshold, low_count, low_sum = -1.0, 0, 0, 0
    for t in range(256):
        low_count += histogram[t]
        low_sum += t * histogram[t]
        high_count = total - low_count
        if low_count == 0 or high_count == 0:
            continue
        low_mean = low_sum / low_count
        high_mean = (total_sum - low_sum) / high_count
        between = low_count * high_count * (low_mean - high_mean) ** 2
        if between > best:
            best, threshold = between, t
    return threshold


def text_contrast(rows, box):
    x, y, w, h = box
    pixels = [rows[j][i] for j in range(y, min(len(rows), y + h)) for i in range(x, min(len(rows[0]), x + w))]
    brightness = [0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] for p in pixels]
    t = otsu(brightness)
    ink = [p for p, b in zip(pixels, brightness) if b > t]
    ground = [p for p, b in zip(pixels, brightness) if b <= t]
    if not ink or not ground:
        return None
    li = sum(luminance(p) for p in ink) / len(ink)
    lg = sum(luminance(p) for p in ground) / len(ground)
    hi, lo = max(li, lg), min(li, lg)
    return (hi + 0.05) / (lo + 0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shot")
    parser.add_argument("--marks")
    parser.add_argument("--text", nargs=4, type=int, action="append", default=[], metavar=("X", "Y", "W", "H"))
    args = parser.parse_args()
    try:
        width, height, rows = read_tga(args.shot)
    except (OSError, ValueError) as e:
        print("look_metrics: %s" % e, file=sys.stderr)
        return 1

    black = sum(1 for row in rows for p in row if p == (0, 0, 0))
    print("%s: %dx%d, pure black %.1f %%" % (args.shot, width, height, 100.0 * black / (width * height)))

    if args.marks:
        kinds = {}
        with open(args.marks) as f:
            for line in f:
                fields = line.split()
                if len(fields) != 4:
                    continue
                kind, x, y, r = fields[0], float(fields[1]), float(fields[2]), float(fields[3])
                # The inner part of the disc: its edge mixes with the floor.
                kinds.setdefault(kind, []).extend(disc(rows, x, y, 0.6 * r))
        means = {k: mean(v) for k, v in kinds.items() if v}
        for k in sorted(means):
            m = means[k]
            print("  %-8s mean colour (%3.0f, %3.0f, %3.0f) over %d pixels" % (k, m[0], m[1], m[2], len(kinds[k])))
        names = sorted(means)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                print("  distance %s-%s: %.0f" % (a, b, math.dist(means[a], means[b])))

    for box in args.text:
        c = text_contrast(rows, box)
        print("  text box %s: contrast %s" % (" ".join(map(str, box)), "n/a" if c is None else "%.1f:1" % c))
    return 0


if __name__ == "__main__":
    sys.exit(main())
