#!/usr/bin/env python3
"""Renders the README pictures of the screens that explain the game: the
title with its goal and keys, the help (F1), the goal card, the pause, the
first death on level0 with its why-line and the statistics with their keys.
Each is taken by the game's own screenshot key (F12) in the real binary,
driven by real keys under the display given in DISPLAY (e.g. an Xvfb), and
converted to PNG.
  tools/screenshots/explain_screenshots.py BUILD_DIR"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIZE = ("800", "600")


def tga_to_png(tga, png):
    """The game's screenshots: uncompressed true-colour TGA, rows bottom-up
    unless the descriptor says otherwise, pixels blue-green-red."""
    with open(tga, "rb") as f:
        data = f.read()
    id_len, kind = data[0], data[2]
    width, height = struct.unpack("<HH", data[12:16])
    step = data[16] // 8
    if kind != 2 or step not in (3, 4):
        sys.exit("%s: not an uncompressed true-colour TGA" % tga)
    pixels = data[18 + id_len:]
    rows = []
    for y in range(height):
        stored = y if data[17] & 0x20 else height - 1 - y
        line = pixels[stored * width * step:(stored + 1) * width * step]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::step], line[1::step], line[0::step]
        rows.append(b"\0" + bytes(rgb))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    with open(png, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: explain_screenshots.py BUILD_DIR")
    game_dir = os.path.join(os.path.abspath(sys.argv[1]), "game")
    work = tempfile.mkdtemp(prefix="vorbix-shots-")
    for d in ("texs", "sounds", "levels"):
        os.symlink(os.path.join(game_dir, d), os.path.join(work, d))
    # A new player: the shipped save, whose progression starts at level0.
    shutil.copy(os.path.join(game_dir, "vorbix.save"), work)
    env = dict(os.environ, ALSOFT_DRIVERS="null", ASAN_OPTIONS="detect_leaks=0")
    log = open(os.path.join(work, "stderr.txt"), "wb")
    game = subprocess.Popen([os.path.join(game_dir, "vorbix"), "-size", *SIZE], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=log)

    def stderr():
        with open(os.path.join(work, "stderr.txt"), "rb") as f:
            return f.read().decode("latin-1")

    def wait(text, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in stderr():
                return
            time.sleep(0.1)
        sys.exit("the game never printed %r:\n%s" % (text, stderr()))

    def key(*keys):
        subprocess.run(["xdotool", "search", "--sync", "--name", "^Vorbix$", "windowfocus", "--sync"],
                       env=env, stdout=subprocess.DEVNULL, check=False)
        for k in keys:
            subprocess.run(["xdotool", "key", "--delay", "60", k], env=env, check=True)

    shots = []

    def shoot(name):
        count = len([f for f in os.listdir(work) if f.startswith("scrshot")])
        key("F12")
        path = os.path.join(work, "scrshot%03d.tga" % count)
        deadline = time.time() + 10
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(0.3)
        shots.append((path, name))

    try:
        wait("Restarting level 'level0'")
        time.sleep(1.5)
        key("x")
        wait("Intro skipped")
        time.sleep(5)  # the title's letters come to rest
        shoot("title")
        key("F1")
        time.sleep(0.5)
        shoot("help")
        key("Escape", "space")
        time.sleep(2.2)
        shoot("goal_card")
        wait("Recorder: start recording !")
        time.sleep(1.0)
        key("p")
        wait("Paused")
        time.sleep(0.3)
        shoot("paused")
        key("p")
        # The view looks from the hero towards the first monster: Up rolls
        # into it.
        subprocess.run(["xdotool", "keydown", "Up"], env=env, check=True)
        wait("Dead flash !!", 60)
        subprocess.run(["xdotool", "keyup", "Up"], env=env, check=True)
        time.sleep(1.5)
        shoot("why_death")
        key("space")
        time.sleep(0.8)
        shoot("stats")
        key("Escape")
        game.wait(20)
        for path, name in shots:
            tga_to_png(path, os.path.join(ROOT, "docs", name + ".png"))
            print("docs/%s.png" % name)
    finally:
        if game.poll() is None:
            game.kill()
        log.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
