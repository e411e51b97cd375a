"""The game explains itself, through the real binary and real keys: the intro
gives way to a key, the title says what to do, F1 shows the help, the goal
card comes before a level's first attempt, and P pauses a single-player game
without counting the pause in the attempt's time.

What is on screen is read from the screenshot key's files: the picture and,
with VORBIX_SCREENSHOT_TEXTS=1, the texts the game drew in that frame. The
pause test runs the game on its fixed-step clock (VORBIX_TICK_STEP_MS), so
that an attempt lasts the same game time however fast the machine is."""

import os
import re
import struct
import time
import unittest

import levels
from vorbix_e2e import Game

TEXTS = {"VORBIX_SCREENSHOT_TEXTS": "1"}
GOAL = "Herd the balls into the monsters \u2014 only monsters destroy balls"
TITLE_KEYS = "Arrows: roll and turn \u00b7 Space: brake \u00b7 F1: help"


def _box(x0, y0, x1, y1):
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return [(corners[i], corners[(i + 1) % 4]) for i in range(4)]


def with_comment(text, comment):
    return text.replace("<comment>\n</comment>", "<comment>\n%s\n</comment>" % comment)


# The monster comes straight at the hero, who stays where he is: the attempt
# lasts the same game time every run. The one ball waits in a pen of its own.
CHASE = levels.level(player=(0, 0), monsters=[(-1.9, 0)], balls=[(1.9, 1.9)], walls=_box(1.6, 1.6, 2.2, 2.2))
DESCRIBED = with_comment(CHASE, "Keep away from the monster &amp; count to three")


class Screen:
    """The game's screenshots: F12, then the picture and its texts."""

    def __init__(self, game, window):
        self.game, self.window = game, window

    def _shots(self):
        return set(f for f in os.listdir(self.game.workdir) if re.match(r"scrshot\d+\.txt$", f))

    def shoot(self):
        """(texts, picture path) of the frame after F12."""
        before = self._shots()
        self.game.key(self.window, "F12")
        deadline = time.time() + 20
        while time.time() < deadline:
            new = sorted(self._shots() - before)
            if new:
                time.sleep(0.2)
                path = os.path.join(self.game.workdir, new[0])
                with open(path, encoding="utf-8") as f:
                    return f.read().splitlines(), path[:-4] + ".tga"
            time.sleep(0.1)
        raise AssertionError("no screenshot:\n" + self.game.stderr()[-2000:])


def tga_rows_lit(path, y0, y1, level=150):
    """Whether the rows between y0 and y1 (0 top, 1 bottom) hold a bright pixel."""
    with open(path, "rb") as f:
        data = f.read()
    id_len, width, height, bpp = data[0], *struct.unpack("<HH", data[12:16]), data[16]
    top_first = data[17] & 0x20
    pixels = data[18 + id_len:]
    step = bpp // 8
    for row in range(int(y0 * height), int(y1 * height)):
        stored = row if top_first else height - 1 - row
        line = pixels[stored * width * step:(stored + 1) * width * step]
        if any(line[i] > level and line[i + 1] > level and line[i + 2] > level for i in range(0, len(line), step)):
            return True
    return False


def tga_pixel(path, x, y):
    """(r, g, b) at (x, y) in screen fractions, y downwards."""
    with open(path, "rb") as f:
        data = f.read()
    id_len, width, height, bpp = data[0], *struct.unpack("<HH", data[12:16]), data[16]
    px, py = int(x * (width - 1)), int(y * (height - 1))
    row = py if data[17] & 0x20 else height - 1 - py
    at = 18 + id_len + (row * width + px) * (bpp // 8)
    return data[at + 2], data[at + 1], data[at]


# The arena's night sky (0.1, 0.12, 0.19), which the title shows around the
# arena and the intro never does.
ARENA_SKY = (25, 30, 48)


def skip_intro(test, game, window):
    """Presses a key until the intro gives way, each time waiting at most a
    second for it to go; a key in its first second does nothing."""
    deadline = time.time() + 30
    while time.time() < deadline:
        game.key(window, "x")
        if game.wait_for_output("Intro skipped after ", 1):
            return
    test.fail("the intro never gave way:\n" + game.stderr())


class IntroTitleHelpAndGoalCard(unittest.TestCase):
    def test_a_key_skips_the_intro_and_the_screens_say_what_to_do(self):
        with Game(["-level", "described"], levels={"described": DESCRIBED}, env=TEXTS) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'described'\n", 60), game.stderr())
            screen = Screen(game, window)

            # A key right at the start may fall in the intro's first second,
            # which is its own; a key after it ends the intro at once.
            game.key(window, "x")
            skip_intro(self, game, window)
            skipped_after = int(re.search(r"Intro skipped after (\d+) ms", game.stderr()).group(1))
            self.assertGreaterEqual(skipped_after, 1000)
            self.assertLess(skipped_after, 10000, "skipped, not waited out (the intro lasts 12 s)")
            # Within two seconds the title's arena is on screen (after the
            # white flash of its first second).
            time.sleep(1.2)
            _, picture = screen.shoot()
            corner = tga_pixel(picture, 0.01, 0.01)
            self.assertTrue(all(abs(a - b) <= 3 for a, b in zip(corner, ARENA_SKY)), corner)

            # The title: its prompt, then the goal and the keys, once the
            # letters have come to rest.
            deadline = time.time() + 20
            texts = []
            while time.time() < deadline and "(press space to begin)" not in texts:
                time.sleep(0.5)
                texts, picture = screen.shoot()
            self.assertIn("(press space to begin)", texts)
            self.assertIn(GOAL, texts)
            self.assertIn(TITLE_KEYS, texts)
            self.assertTrue(tga_rows_lit(picture, 0.47, 0.58), "the two lines are drawn")

            # F1: the help over the title; Escape closes it and does not quit.
            game.key(window, "F1")
            time.sleep(0.3)
            texts, picture = screen.shoot()
            self.assertIn("Help", texts)
            for heading in ("Goal", "Up / Down", "Left / Right", "Space", "P", "R", "Gauge", "Compass"):
                self.assertIn(heading, texts)
            # Long entries are wrapped over several lines.
            page = " ".join(texts)
            self.assertIn("at 50 a monster's touch costs 50 instead of your life", page)
            self.assertIn("each dot is a monster, in its direction from you", page)
            self.assertIn("F1 or Escape: close the help", texts)
            game.key(window, "Escape")
            time.sleep(0.5)
            self.assertIsNone(game.proc.poll(), "Escape closed the help, it did not quit")
            texts, _ = screen.shoot()
            self.assertNotIn("Help", texts)

            # Space: the countdown of the first attempt shows the goal card.
            game.key(window, "space")
            time.sleep(1.5)
            texts, picture = screen.shoot()
            self.assertIn("described", texts)
            self.assertIn("Keep away from the monster & count to three", " ".join(texts))
            self.assertIn("1 ball \u00b7 1 monster \u00b7 0 gates", texts)
            self.assertTrue(tga_rows_lit(picture, 0.17, 0.3), "the card is drawn")
            self.assertIn("Adrenaline", texts, "the gauge has its name")

            # The hero is caught; Space shows the statistics with their keys.
            self.assertTrue(game.wait_for_output("Dead flash !!\n", 30), game.stderr())
            self.assertTrue(game.wait_for_output("Recorder: memory used ", 10), game.stderr())
            game.key(window, "space")
            time.sleep(0.5)
            texts, _ = screen.shoot()
            self.assertIn("Level Stats", texts)
            self.assertIn("Space: play on \u00b7 R: replay \u00b7 Escape: quit", texts)

            # Space plays on: a second attempt has no card.
            game.key(window, "space")
            time.sleep(1.2)
            texts, _ = screen.shoot()
            self.assertNotIn("1 ball \u00b7 1 monster \u00b7 0 gates", texts)
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())


class Pause(unittest.TestCase):
    def attempt_time(self, pause_s):
        """The statistics' "Time played" of one caught hero, pausing `pause_s` s after GO."""
        env = dict(TEXTS, VORBIX_TICK_STEP_MS="20")
        with Game(["-level", "chase"], levels={"chase": CHASE}, env=env) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'chase'\n", 60), game.stderr())
            screen = Screen(game, window)
            skip_intro(self, game, window)
            time.sleep(0.5)
            game.key(window, "space")
            self.assertTrue(game.wait_for_output("Recorder: start recording !\n", 30), game.stderr())
            if pause_s:
                game.key(window, "p")
                self.assertTrue(game.wait_for_output("Paused\n", 10), game.stderr())
                paused_at = time.time()
                texts, _ = screen.shoot()
                self.assertIn("Paused", texts)
                time.sleep(max(0.0, pause_s - (time.time() - paused_at)))
                self.assertNotIn("Dead flash", game.stderr(), "nothing moves while paused")
                game.key(window, "p")
                self.assertTrue(game.wait_for_output("Resumed\n", 10), game.stderr())
            self.assertTrue(game.wait_for_output("Dead flash !!\n", 60), game.stderr())
            self.assertTrue(game.wait_for_output("Recorder: memory used ", 10), game.stderr())
            game.key(window, "space")
            time.sleep(0.5)
            texts, _ = screen.shoot()
            played = [t for t in texts if t.startswith("Time played ")]
            self.assertEqual(len(played), 1, texts)
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            return played[0]

    def test_a_five_second_pause_leaves_the_attempts_time_unchanged(self):
        plain = self.attempt_time(0)
        paused = self.attempt_time(5)
        self.assertEqual(paused, plain)
        minutes, seconds = map(int, re.match(r"Time played (\d+):(\d+):\d+", plain).groups())
        self.assertLess(minutes * 60 + seconds, 5, "the chase is shorter than the pause")


class TickStep(unittest.TestCase):
    def test_a_step_that_is_no_whole_number_of_1_to_50_ms_is_refused(self):
        for value in ("0", "51", "20ms", "-5"):
            with self.subTest(value=value), Game([], env={"VORBIX_TICK_STEP_MS": value}) as game:
                self.assertNotEqual(game.wait_exit(60), 0, game.stderr())
                self.assertIn("VORBIX_TICK_STEP_MS must be 1 to 50 ms, not '%s'" % value, game.stderr())


if __name__ == "__main__":
    unittest.main()
