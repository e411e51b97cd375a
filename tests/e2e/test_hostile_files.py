"""Hostile and broken files through the real binary: level files that are
refused with a clear message (never a hang), names with markup characters
that keep the progress, a damaged save record, a level in a sub-folder that
replays, a replay name that is a FIFO. The sanitizer build must stay clean."""

import os
import shutil
import tempfile
import time
import unittest

from levels import level, save_file, HEADER
from vorbix_e2e import Game

QUICK_ENV = {"VORBIX_MESSAGE_BOX_TIMEOUT_MS": "300"}
BESIDE_MONSTER = level(player=(0, 0), monsters=[(0.4, 0)], balls=[(2, 2)])
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer")
GAME_DATA = ('<persist_datas size="2">\n  <data type="CGame" id="0">\n'
             '    <member name="m_PlayerName">-pwned</member>\n'
             '    <sequence name="m_LevelFiles" size="1">\n      <element>../../outside</element>\n'
             '    </sequence>\n    <member name="m_iCurrentLevel">7</member>\n  </data>\n</persist_datas>\n')
PROGRESS = save_file(["level0", "level1"], current=1, infos=["1 0 2 1 30000 level0"], player="bob")


def read(workdir, name):
    with open(os.path.join(workdir, name), "rb") as f:
        return f.read()


class Sanitized(unittest.TestCase):
    def assertClean(self, game):
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, game.stderr())


class HostileLevels(Sanitized):
    def test_each_refused_with_a_message_and_the_progress_untouched(self):
        good = level(balls=[(1, 1)])
        instance = good[good.index("  <instance"):good.index("</persist_instances>")]
        cases = [
            ("huge_arena", level(size=1e7), "m_dSceneSize 1e+07: the arena's half-size must be above 0"),
            ("endless_arena", level(size=3e15), "m_dSceneSize 3e+15"),
            ("no_arena", level(size=0), "m_dSceneSize 0"),
            ("far_wall", level(walls=[((1e308, 0), (0, 1))]), "m_BlocksPos[0]: a coordinate lies far outside"),
            ("game_data", good.replace("<persist_instances>", GAME_DATA + "<persist_instances>"),
             "not a CLevel file"),
            ("two_levels", good.replace("</persist_instances>", instance + "</persist_instances>"),
             "found a second instance"),
            ("not_xml", "\x89PNG\r\n", "PERSIST: unable to open ./levels/not_xml !"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                with Game(["-level", name], levels={name: text}, env=QUICK_ENV,
                          files={"vorbix.save": PROGRESS}) as game:
                    self.assertEqual(game.wait_exit(60), 255, game.stderr())
                    self.assertIn("Error: ", game.stderr())
                    self.assertIn(message, game.stderr())
                    self.assertEqual(read(game.workdir, "vorbix.save"), PROGRESS.encode("latin-1"))
                    self.assertClean(game)

    def test_a_name_outside_the_levels_folder_is_refused(self):
        with Game(["-level", "../vorbix.save"], env=QUICK_ENV, files={"vorbix.save": PROGRESS}) as game:
            self.assertEqual(game.wait_exit(60), 255, game.stderr())
            self.assertIn("invalid level name ../vorbix.save", game.stderr())
            self.assertClean(game)


class MarkupInALevelName(Sanitized):
    def test_ampersand_name_keeps_the_progress_over_two_runs(self):
        levels = {"amp&name": level(balls=[(1, 1)])}
        workdir = tempfile.mkdtemp(prefix="vorbix-e2e-")
        try:
            for run in range(2):
                with Game(["-level", "amp&name"], levels=levels, workdir=workdir,
                          files={"vorbix.save": PROGRESS} if run == 0 else None) as game:
                    window = game.find_window(timeout=60)
                    self.assertIsNotNone(window, game.stderr())
                    self.assertTrue(game.wait_for_output("Restarting level 'amp&name'\n", 60), game.stderr())
                    game.key(window, "Escape")
                    self.assertEqual(game.wait_exit(30), 0, game.stderr())
                    self.assertNotIn("No data", game.stderr())
                    self.assertClean(game)
                save = read(workdir, "vorbix.save").decode("latin-1")
                self.assertIn("<element>0 0 0 0 0 amp&amp;name</element>", save)
                self.assertEqual(save.count("amp&amp;name"), 1, save)
                self.assertIn("<element>1 0 2 1 30000 level0</element>", save)
                self.assertIn('<member name="m_PlayerName">bob</member>', save)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


class DamagedSaveRecord(Sanitized):
    def test_skipped_with_a_warning_kept_as_bad_and_saved_normally(self):
        damaged = save_file(["level0", "../../outside"], current=0, player="bob",
                            infos=["1 0 2 1 30000 level0", "1 0 x 1 30000 level1"])
        with Game([], files={"vorbix.save": damaged}) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'level0'\n", 60), game.stderr())
            err = game.stderr()
            self.assertIn("Warning: vorbix.save: damaged record skipped: m_LevelInfos (1 0 x 1 30000 level1)", err)
            self.assertIn("Warning: vorbix.save: damaged record skipped: m_LevelFiles (../../outside)", err)
            self.assertIn("Warning: the damaged save file is kept as vorbix.save.bad", err)
            self.assertNotIn("No data", err)
            self.assertEqual(read(game.workdir, "vorbix.save.bad"), damaged.encode("latin-1"))
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            self.assertNotIn("fatal error", game.stderr())
            save = read(game.workdir, "vorbix.save").decode("latin-1")
            self.assertIn("<element>1 0 2 1 30000 level0</element>", save)
            self.assertNotIn("level1</element>", save)
            self.assertNotIn("outside", save)
            self.assertIn('<member name="m_PlayerName">bob</member>', save)
            self.assertClean(game)


class SubFolderLevelReplays(Sanitized):
    def test_level_in_a_sub_folder_writes_a_replay_that_plays(self):
        workdir = tempfile.mkdtemp(prefix="vorbix-e2e-")
        try:
            os.makedirs(os.path.join(workdir, "levels", "sub"))
            with open(os.path.join(workdir, "levels", "sub", "beside"), "w") as f:
                f.write(BESIDE_MONSTER)
            with Game(["-level", "sub/beside"], workdir=workdir) as game:
                window = game.find_window(timeout=60)
                self.assertIsNotNone(window, game.stderr())
                self.assertTrue(game.wait_for_output("Restarting level 'sub/beside'\n", 60), game.stderr())
                time.sleep(13)  # the intro
                game.key(window, "space")
                self.assertTrue(game.wait_for_output("Dead flash !!\n", 30), game.stderr())
                self.assertTrue(game.wait_for_output("Recorder: memory used ", 10), game.stderr())
                game.key(window, "space")
                time.sleep(1)
                game.key(window, "Escape")
                self.assertEqual(game.wait_exit(30), 0, game.stderr())
                self.assertTrue(read(workdir, "replay.vorbix").startswith(b"sub/beside\0"))
                self.assertClean(game)
            with Game(["-play", "replay.vorbix"], workdir=workdir) as player:
                window = player.find_window(timeout=60)
                self.assertIsNotNone(window, player.stderr())
                self.assertTrue(player.wait_for_output("Recorder: start playing !\n", 30), player.stderr())
                self.assertIn("Loading level ./levels/sub/beside\n", player.stderr())
                self.assertNotIn("invalid level name", player.stderr())
                player.key(window, "Escape")
                self.assertEqual(player.wait_exit(30), 0, player.stderr())
                self.assertClean(player)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


class ReplayThatIsAFifo(Sanitized):
    def test_refused_at_once_instead_of_waiting_for_a_writer(self):
        workdir = tempfile.mkdtemp(prefix="vorbix-e2e-")
        try:
            os.mkfifo(os.path.join(workdir, "pipe.vorbix"))
            with Game(["-play", "pipe.vorbix"], workdir=workdir, env=QUICK_ENV) as game:
                self.assertTrue(game.wait_for_output("not a regular file", 60), game.stderr())
                self.assertIsNotNone(game.wait_exit(30))
                self.assertIn("Recorder: cannot open file pipe.vorbix ! (not a regular file)", game.stderr())
                self.assertClean(game)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
