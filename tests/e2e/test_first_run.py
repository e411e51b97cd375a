"""What a new player meets: the first run of a fresh build, a machine without
sound or without a display, the game started from the wrong folder, asking
for help, and where the messages send the player."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from levels import save_file

from vorbix_e2e import GAME_DIR, Game

BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(GAME_DIR, ".."))
SAVEGEN = os.path.join(BUILD_DIR, "tools", "savegen", "savegen")
SHIPPED_SAVE = os.path.join(GAME_DIR, "vorbix.save")
SWAP_CLOCK = os.path.join(BUILD_DIR, "tests", "libvorbix_swap_clock.so")
OPTIONS = ["-size", "-full", "-level", "-reset", "-play", "-server", "-client", "-tcp"]
NO_DEVICE_CLOSED = "device not closed"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def white_pixels(tga_path, x0, y0, x1, y1):
    """Pure white pixels (the HUD's font) of an uncompressed TGA screenshot
    in an area given in screen fractions, y downwards."""
    data = read(tga_path)
    id_length, image_type = data[0], data[2]
    width, height = data[12] | data[13] << 8, data[14] | data[15] << 8
    step = data[16] // 8
    if image_type != 2 or step < 3:
        raise ValueError("not an uncompressed true-colour TGA")
    top_down = bool(data[17] & 0x20)
    pixels = data[18 + id_length:]
    count = 0
    for y in range(int(y0 * height), int(y1 * height)):
        row = y if top_down else height - 1 - y
        for x in range(int(x0 * width), int(x1 * width)):
            i = (row * width + x) * step
            if min(pixels[i], pixels[i + 1], pixels[i + 2]) >= 250:
                count += 1
    return count


def ball_starts(level_path):
    text = read(level_path).decode("latin-1")
    m = re.search(r'<sequence name="m_BallsStart" size="(\d+)">', text)
    return int(m.group(1)) if m else 0


class ShippedSaveFile(unittest.TestCase):
    def test_the_build_ships_what_reset_writes(self):
        self.assertTrue(os.path.isfile(SHIPPED_SAVE), "the build puts vorbix.save into the game directory")
        with Game(["-reset"]) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'empty'\n", 60), game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            self.assertEqual(read(os.path.join(game.workdir, "vorbix.save")), read(SHIPPED_SAVE))

    def test_the_save_rule_writes_only_where_there_is_none(self):
        env = dict(os.environ, ALSOFT_DRIVERS="null", ASAN_OPTIONS="detect_leaks=0")
        workdir = tempfile.mkdtemp(prefix="vorbix-savegen-")
        try:
            subprocess.run([SAVEGEN], cwd=workdir, env=env, check=True, stdout=subprocess.DEVNULL)
            self.assertEqual(read(os.path.join(workdir, "vorbix.save")), read(SHIPPED_SAVE))
            progress = b"<persist>the player's own progress</persist>\n"
            with open(os.path.join(workdir, "vorbix.save"), "wb") as f:
                f.write(progress)
            subprocess.run([SAVEGEN], cwd=workdir, env=env, check=True, stdout=subprocess.DEVNULL)
            self.assertEqual(read(os.path.join(workdir, "vorbix.save")), progress, "an existing save is kept")
            # The untouched default of the days of five levels holds no
            # progress: it gives way to today's; the same list played is kept.
            older = save_file(["level%d" % i for i in range(5)], current=0, player="Player")
            played = save_file(["level%d" % i for i in range(5)], current=2, player="Player")
            for text, expected in ((older, read(SHIPPED_SAVE)), (played, played.encode("latin-1"))):
                with open(os.path.join(workdir, "vorbix.save"), "wb") as f:
                    f.write(text.encode("latin-1"))
                subprocess.run([SAVEGEN], cwd=workdir, env=env, check=True, stdout=subprocess.DEVNULL)
                self.assertEqual(read(os.path.join(workdir, "vorbix.save")), expected)
                self.assertEqual(sorted(os.listdir(workdir)), ["vorbix.save"])
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


class FreshClone(unittest.TestCase):
    def test_first_run_plays_level0_with_its_balls(self):
        # The game directory as a fresh build leaves it: data and the shipped
        # save, nothing the player made.
        with Game([], files={"vorbix.save": read(SHIPPED_SAVE).decode("latin-1")}) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'level0'\n", 60), game.stderr())
            self.assertIn("Loading level ./levels/level0\n", game.stderr())
            self.assertGreater(ball_starts(os.path.join(game.workdir, "levels", "level0")), 0)
            time.sleep(14.5)  # the intro lasts 12 s from start-up
            game.key(window, "space")  # title -> countdown
            self.assertTrue(game.wait_for_output("Recorder: start recording !\n", 20), game.stderr())
            # The HUD's ball count, "%d Balls" at the bottom left, is there.
            game.key(window, "F12")
            shot = os.path.join(game.workdir, "scrshot000.tga")
            deadline = time.time() + 10
            while not os.path.exists(shot) and time.time() < deadline:
                time.sleep(0.2)
            time.sleep(0.5)
            self.assertGreater(white_pixels(shot, 0.01, 0.9, 0.4, 1.0), 500, "no ball count on the screen")
            # The empty arena is won the moment the countdown ends; level0's
            # balls keep the attempt going until the player wins it or the
            # monster, which comes for a hero that stays put, ends it.
            time.sleep(2)
            if "Recorder: stop" in game.stderr():
                self.assertIn("Dead flash !!", game.stderr(), "the attempt was won at once: no balls?")
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            self.assertNotIn(NO_DEVICE_CLOSED, game.stderr())
            self.assertNotIn("Restarting level 'empty'", game.stderr())


class FirstPicture(unittest.TestCase):
    """The window is drawn as soon as it is open: its first picture (black,
    as the intro begins) comes before the textures are read."""

    def textures_read_by_swap(self, swaps):
        """The game ended at its swap number `swaps`: the textures it had
        loaded by then, by their loading lines."""
        out = tempfile.mkdtemp(prefix="vorbix-swaps-")
        try:
            env = {"LD_PRELOAD": SWAP_CLOCK, "FIRST_FRAME_OUT": os.path.join(out, "t"),
                   "FIRST_FRAME_SWAPS": str(swaps),
                   # The preloaded library comes before the sanitizer runtime.
                   "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"}
            with Game(["-size", "320", "240"], env=env) as game:
                self.assertEqual(0, game.wait_exit(timeout=60), game.stderr())
                with open(os.path.join(out, "t")) as f:
                    self.assertEqual(swaps, len(f.read().split()), "one time a swap")
                return re.findall(r"Loading TGA image (\S+)", game.stderr())
        finally:
            shutil.rmtree(out, ignore_errors=True)

    def test_the_first_swap_comes_before_any_texture_and_the_second_after_them(self):
        self.assertTrue(os.path.exists(SWAP_CLOCK), SWAP_CLOCK)
        self.assertEqual([], self.textures_read_by_swap(1))
        loaded = self.textures_read_by_swap(2)
        self.assertTrue(any(name.endswith("texs/sol.tga") for name in loaded), loaded)


class NoSoundDevice(unittest.TestCase):
    def test_the_game_warns_and_plays_silently(self):
        # openal-soft with a backend list naming none that exists: no device.
        with Game(["-level", "level0"], env={"ALSOFT_DRIVERS": "no-such-backend"}) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'level0'\n", 60), game.stderr())
            self.assertIn("WARNING: Failed to Initialize Open AL - no usable sound device, "
                          "Vorbix plays without sound\n", game.stderr())
            time.sleep(14.5)
            game.key(window, "space")
            self.assertTrue(game.wait_for_output("Recorder: start recording !\n", 20), game.stderr())
            self.assertIsNone(game.proc.poll(), game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())


class NoDisplay(unittest.TestCase):
    CASES = [
        ({"DISPLAY": ""}, "cannot open the display (DISPLAY is not set); run Vorbix in a graphical session\n"),
        ({"DISPLAY": ":9999"}, 'cannot open the display ":9999"; run Vorbix in a graphical session\n'),
        # A text-terminal driver named by hand is refused as well.
        ({"DISPLAY": "", "SDL_VIDEODRIVER": "caca", "TERM": "xterm"},
         "cannot open the display (DISPLAY is not set); run Vorbix in a graphical session\n"),
    ]

    def test_a_plain_message_and_the_failure_exit(self):
        for env, message in self.CASES:
            with self.subTest(env=env):
                with Game([], env=env) as game:
                    self.assertEqual(game.wait_exit(60), 255, game.stderr())
                    self.assertIn(message, game.stderr())
                    self.assertNotIn("32 bits", game.stderr())


class WrongFolder(unittest.TestCase):
    def test_started_without_texs_the_error_names_the_game_directory(self):
        with Game([], game_data=False, env={"VORBIX_MESSAGE_BOX_TIMEOUT_MS": "300"}) as game:
            self.assertEqual(game.wait_exit(60), 255, game.stderr())
            self.assertIn("FATAL - Vorbix runs from its game directory (build/game/ after a build), which holds "
                          "texs/, sounds/ and levels/: texs/ was not found in the current folder.\n", game.stderr())
            self.assertNotIn("Unable to load tga", game.stderr())


class Help(unittest.TestCase):
    def test_help_words_keep_the_invalid_parameter_exit_and_list_every_option(self):
        for word in ("-help", "--help", "-h"):
            with self.subTest(word=word):
                with Game([word]) as game:
                    self.assertEqual(game.wait_exit(60), 255, game.stderr())
                    err = game.stderr()
                    self.assertIn("Invalid command line parameter '%s'\n" % word, err)
                    listing = err.split("Invalid command line parameter '%s'\n" % word, 1)[1]
                    for option in OPTIONS:
                        lines = [l for l in listing.splitlines() if l.split()[:1] == [option]]
                        self.assertEqual(len(lines), 1, "%s listed once in:\n%s" % (option, listing))
                    self.assertIsNone(game.find_window(timeout=0.5))


class PointersForThePlayer(unittest.TestCase):
    def test_banner_and_level_error_point_to_the_readme_and_levels_folder(self):
        with Game(["-level", "nosuch"], env={"VORBIX_MESSAGE_BOX_TIMEOUT_MS": "300"}) as game:
            self.assertEqual(game.wait_exit(60), 255, game.stderr())
            err = game.stderr()
            self.assertIn("------------------------\n      ---------- v1.1.00\n"
                          "   see README.md; levels are in levels/\n------------------------\n", err)
            self.assertIn("Unable to load level nosuch !\n(levels are the files of the levels/ folder, "
                          "see README.md)", err)
            self.assertNotIn("example.org", err)


if __name__ == "__main__":
    unittest.main()
