"""A whole single-player game through the real binary: intro, title,
countdown, play, the end of an attempt, statistics, progress and replays."""

import os
import shutil
import time
import unittest

from levels import level, save_file
from replay_format import ReplayFile
from vorbix_e2e import Game

# The hero starts beside a monster, a ball far away: the attempt is lost at once.
BESIDE_MONSTER = level(player=(0, 0), monsters=[(0.4, 0)], balls=[(2, 2)])
# The only ball starts on a monster: won at once.
QUICK_WIN = level(player=(0, 0), monsters=[(-1.5, 0)], balls=[(-1.5, 0)])


def read(game, name):
    with open(os.path.join(game.workdir, name), "rb") as f:
        return f.read()


class LostAttempt(unittest.TestCase):
    def test_intro_title_countdown_death_statistics_save_and_replay(self):
        with Game(["-level", "beside"], levels={"beside": BESIDE_MONSTER}) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'beside'\n", 60))
            # The intro lasts 12 s from start-up; Space on the title starts the
            # countdown (5 s). Space in the intro does nothing: had it started
            # a countdown, the recording would have begun long before the
            # intro's end.
            game.key(window, "space")
            time.sleep(14.5)
            self.assertNotIn("Recorder: start recording !", game.stderr(), "Space does nothing in the intro")
            game.key(window, "space")
            self.assertTrue(game.wait_for_output("Recorder: start recording !\n", 20), game.stderr())
            self.assertTrue(game.wait_for_output("Dead flash !!\n", 20), game.stderr())
            self.assertTrue(game.wait_for_output("Recorder: memory used ", 10), game.stderr())
            game.key(window, "space")   # "Game over !" -> statistics
            time.sleep(1)
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())

            save = read(game, "vorbix.save").decode("latin-1")
            self.assertIn("<element>0 0 1 0 0 beside</element>", save)

            replay = ReplayFile(read(game, "replay.vorbix"))
            self.assertEqual(replay.level, "beside")
            self.assertGreaterEqual(len(replay.snapshots), 1)
            self.assertGreaterEqual(len(replay.heroes), 1)
            self.assertEqual(len(replay.snapshots[0]["monsters"]), 1)
            self.assertEqual(len(replay.snapshots[0]["balls"]), 1)
            self.assertEqual(len(replay.snapshots[0]["triggers"]), 16)
            times = [s["time"] for s in replay.snapshots]
            self.assertEqual(times, sorted(times))

            workdir = game.workdir
            game.own_workdir = False
        try:
            with Game(["-play", "replay.vorbix"], workdir=workdir) as player:
                window = player.find_window(timeout=60)
                self.assertIsNotNone(window, player.stderr())
                self.assertTrue(player.wait_for_output("Recorder: start playing !\n", 30), player.stderr())
                self.assertIn("Loading level ./levels/beside\n", player.stderr())
                # The recording ends beside the monster. Watching it to its end,
                # with a steering key held, is no attempt: no live hero dies
                # there, nothing counts, the last recording stays.
                self.assertTrue(player.wait_for_output("Recorder: start playing !\nRecorder: stop\n", 30), player.stderr())
                player.key_down(window, "Up")
                time.sleep(3)
                player.key_up(window, "Up")
                self.assertNotIn("Dead flash !!", player.stderr())
                player.key(window, "Escape")
                self.assertEqual(player.wait_exit(30), 0, player.stderr())
            save = open(os.path.join(workdir, "vorbix.save"), "rb").read().decode("latin-1")
            self.assertIn("<element>0 0 1 0 0 beside</element>", save, "one death, the one played")
            self.assertEqual(open(os.path.join(workdir, "replay.vorbix"), "rb").read(), replay.data)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


class Progression(unittest.TestCase):
    # A save of the days of five levels goes on to the levels shipped since,
    # keeping its statistics; after the last of the fifteen comes the first.
    CASES = [
        ("a save of five levels", 5, ["0 0 2 0 0 level4"], "level5", 5),
        ("the last of fifteen", 15, [], "level0", 0),
    ]

    def test_winning_a_level_goes_to_the_next_of_fifteen(self):
        levels = {"level%d" % i: QUICK_WIN for i in range(15)}
        for name, saved, infos, after, index in self.CASES:
            with self.subTest(name):
                files = {"vorbix.save": save_file(["level%d" % i for i in range(saved)], current=saved - 1,
                                                  infos=infos)}
                with Game([], levels=levels, files=files) as game:
                    window = game.find_window(timeout=60)
                    self.assertIsNotNone(window, game.stderr())
                    last = "level%d" % (saved - 1)
                    self.assertTrue(game.wait_for_output("Restarting level '%s'\n" % last, 60), game.stderr())
                    time.sleep(14.5)  # the intro lasts 12 s from start-up
                    game.key(window, "space")   # title -> countdown
                    self.assertTrue(game.wait_for_output("Recorder: memory used ", 20), game.stderr())
                    game.key(window, "space")   # "Well done !" -> statistics
                    time.sleep(1)
                    game.key(window, "space")   # statistics -> next level
                    self.assertTrue(game.wait_for_output("Loading level ./levels/%s\n" % after, 20),
                                    game.stderr())
                    time.sleep(0.5)
                    game.key(window, "Escape")
                    self.assertEqual(game.wait_exit(30), 0, game.stderr())
                    save = read(game, "vorbix.save").decode("latin-1")
                    self.assertIn('<member name="m_iCurrentLevel">%d</member>' % index, save)
                    self.assertIn('<sequence name="m_LevelFiles" size="15">', save)
                    # The win is merged into the record the save already held.
                    deaths = 2 if infos else 0
                    self.assertRegex(save, r"<element>0 0 %d 1 \d+ %s</element>" % (deaths, last))


if __name__ == "__main__":
    unittest.main()
