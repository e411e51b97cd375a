#!/usr/bin/env python3
"""The frames of one run inside a window, from the swap times that
swap_preload.c wrote (one wall-clock time a line): the intervals between
consecutive swaps that both end within [START, STOP]. Prints the median and
the largest interval in microseconds and their count ("0 0 0" without two).
   swap_window.py SWAP_TIMES START STOP"""
import statistics
import sys


def main():
    path, start, stop = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    times = []
    with open(path) as f:
        for line in f:
            try:
                times.append(float(line))
            except ValueError:
                pass  # the line being written when the game was ended
    inside = [t for t in times if start <= t <= stop]
    frames = [(b - a) * 1e6 for a, b in zip(inside, inside[1:])]
    if not frames:
        print("0 0 0")
        return
    print(f"{statistics.median(frames):.0f} {len(frames)} {max(frames):.0f}")


main()
