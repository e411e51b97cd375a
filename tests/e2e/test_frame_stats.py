"""VORBIX_FRAME_STATS: the real game, in play for a moment (an empty replay
plays at once), writes its step, message, drawing and frame times to the
file named when it ends, and writes nothing without the variable."""

import json
import os
import time
import unittest

from vorbix_e2e import Game

# A replay of level0 with no records: the game is in play from the first frame.
EMPTY_REPLAY = "level0\0" + "\0" * 12
PLAY_S = 2.0


class FrameStats(unittest.TestCase):
    def play_and_quit(self, env):
        """Plays the empty replay for PLAY_S seconds, quits with Escape;
        returns the files left in the working directory and the wall time."""
        game = Game(["-play", "empty.vorbix", "-size", "320", "240"], env=env, files={"empty.vorbix": EMPTY_REPLAY})
        try:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Recorder: start playing !\n", 60), game.stderr())
            start = time.time()
            time.sleep(PLAY_S)
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            elapsed = time.time() - start
            files = {}
            for name in os.listdir(game.workdir):
                path = os.path.join(game.workdir, name)
                if os.path.isfile(path) and not os.path.islink(path):
                    with open(path, "rb") as f:
                        files[name] = f.read()
            return files, elapsed, game.stderr()
        finally:
            game.close()

    def test_figures_written_at_exit_and_nothing_without_the_variable(self):
        with_stats, elapsed, err = self.play_and_quit({"VORBIX_FRAME_STATS": "frames.json"})
        self.assertIn("frames.json", sorted(with_stats), err[-2000:])
        figures = json.loads(with_stats["frames.json"].decode())
        self.assertRegex(figures.pop("renderer"), r"\S, OpenGL \d")
        self.assertEqual(set(figures), {"step", "messages", "draw", "frame"})
        for name, f in figures.items():
            self.assertEqual(set(f), {"count", "mean_us", "median_us", "p99_us", "max_us"}, name)
            # Several frames a second even on a slow software renderer.
            self.assertGreater(f["count"], 3 * PLAY_S, (name, f))
            self.assertLessEqual(f["median_us"], f["p99_us"] * 1.01, (name, f))
            self.assertLessEqual(f["p99_us"], f["max_us"] * 1.01, (name, f))
            self.assertLessEqual(f["mean_us"], f["max_us"], (name, f))
            self.assertGreaterEqual(f["mean_us"], 0, (name, f))
        step, draw, frame = figures["step"], figures["draw"], figures["frame"]
        self.assertGreater(step["mean_us"], 0, step)
        # A frame holds its step and its drawing; the frames in play fit in
        # the time the game was in play (with the start-up's last moments).
        # The frames cover every step and drawing but (at most) the last
        # ones, which no later step closes.
        total = lambda f: f["count"] * f["mean_us"]
        self.assertGreaterEqual(total(frame) * 1.001, total(step) + total(draw) - step["max_us"] - draw["max_us"],
                                figures)
        self.assertLess(frame["count"] * frame["mean_us"] / 1e6, elapsed + 5, figures)
        self.assertIn(abs(frame["count"] - step["count"]), (0, 1), figures)

        without, _, err = self.play_and_quit({})
        self.assertEqual(set(with_stats) - set(without), {"frames.json"}, err)
        self.assertEqual(set(without) - set(with_stats), set(), err)


if __name__ == "__main__":
    unittest.main()
