"""Hostile and broken files through the real binary: level files that are
refused with a clear message (never a hang), names with markup characters
that keep the progress, a damaged save record, a level in a sub-folder that
replays, FIFOs in place of the game's files, a font that would need a huge
picture, allocations that fail as under a memory limit, a progression that
names a missing level, a damaged private save, start-up messages that name
their cause. The sanitizer build must stay clean."""

import os
import shutil
import stat
import struct
import tempfile
import time
import unittest

from levels import level, save_file, HEADER
from vorbix_e2e import Game, GAME_DIR

BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(GAME_DIR, ".."))
SCARCE_MEMORY = os.path.join(BUILD_DIR, "tests", "libvorbix_scarce_memory.so")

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
            ("crowded", level(balls=[(1, 1)] * 501), "m_BallsStart: 501 balls, more than the 500 a level may hold"),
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


def workdir_with_own_data(replace):
    """A working directory whose texs/ and sounds/ hold links to the game's
    files, except those that `replace` (a function of the folder) puts in
    place."""
    workdir = tempfile.mkdtemp(prefix="vorbix-e2e-")
    for d in ("texs", "sounds"):
        os.makedirs(os.path.join(workdir, d))
        for f in os.listdir(os.path.join(GAME_DIR, d)):
            os.symlink(os.path.join(GAME_DIR, d, f), os.path.join(workdir, d, f))
    replace(workdir)
    return workdir


def fifo_at(relative):
    def replace(workdir):
        path = os.path.join(workdir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.lexists(path):
            os.unlink(path)
        os.mkfifo(path)
    return replace


def font_with_a_glyph(width):
    """A font strip of 95 strokes (the quote has two), the first `width`
    pixels wide."""
    columns = []
    for w in [width] + [1] * 94:
        columns += [1] * w + [0]
    row = b"".join(b"\xff\xff\xff" if c else b"\0\0\0" for c in columns)
    header = bytes([0, 0, 2] + [0] * 9) + struct.pack("<HH", len(columns), 8) + bytes([24, 0x20])
    return header + row * 8


class FilesThatAreNotRegular(Sanitized):
    def test_a_fifo_in_place_of_any_game_file_is_refused_at_once(self):
        # name, file replaced, expected text, the game goes on playing
        cases = [
            ("level", "levels/pipe", "Error: PERSIST: unable to open ./levels/pipe ! (not a regular file)", False),
            ("save", "vorbix.save", "Warning: vorbix.save is not a regular file: the progress is not read from it",
             True),
            ("first texture", "texs/sol.tga",
             "FATAL - Vorbix cannot open its first texture texs/sol.tga (not a regular file).", False),
            ("font", "texs/font.tga", "Unable to load tga texs/font.tga (not a regular file)", False),
            ("sound", "sounds/trigger.wav",
             "Trigger sound unavailable: alutLoadWAVFile ./sounds/trigger.wav : not a regular file", True),
        ]
        for name, relative, message, plays in cases:
            with self.subTest(name):
                workdir = workdir_with_own_data(fifo_at(relative))
                try:
                    args = ["-level", "pipe"] if name == "level" else []
                    with Game(args, workdir=workdir, env=QUICK_ENV) as game:
                        self.assertTrue(game.wait_for_output(message, 60), game.stderr())
                        if plays:
                            window = game.find_window(timeout=60)
                            self.assertIsNotNone(window, game.stderr())
                            self.assertTrue(game.wait_for_output("Restarting level", 60), game.stderr())
                            game.key(window, "Escape")
                            self.assertEqual(game.wait_exit(30), 0, game.stderr())
                        else:
                            self.assertIsNotNone(game.wait_exit(30), game.stderr())
                        self.assertClean(game)
                finally:
                    shutil.rmtree(workdir, ignore_errors=True)


class PicturesTooLarge(Sanitized):
    def test_a_font_whose_glyph_grid_would_be_huge_is_refused_naming_the_file(self):
        def wide_font(workdir):
            os.unlink(os.path.join(workdir, "texs", "font.tga"))
            with open(os.path.join(workdir, "texs", "font.tga"), "wb") as f:
                f.write(font_with_a_glyph(3000))
        workdir = workdir_with_own_data(wide_font)
        try:
            with Game([], workdir=workdir, env=QUICK_ENV) as game:
                self.assertIsNotNone(game.wait_exit(60), game.stderr())
                self.assertIn("texs/font.tga (its glyph grid): a picture of 30010 x 30010 pixels is too large "
                              "(at most ", game.stderr())
                self.assertClean(game)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


class MemoryRunsOut(Sanitized):
    """Through a preloaded library, an allocation above a limit fails as it
    would in a process that has reached its memory limit."""

    def scarce(self, limit):
        self.assertTrue(os.path.exists(SCARCE_MEMORY), SCARCE_MEMORY)
        env = dict(QUICK_ENV)
        env.update({"LD_PRELOAD": SCARCE_MEMORY, "VORBIX_TEST_NEW_LIMIT": str(limit),
                    # The preloaded library comes before the sanitizer runtime.
                    "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"})
        return env

    def test_each_is_said_with_what_the_game_was_doing_and_the_failure_code(self):
        points = " ".join("(%g,0,0)" % (i * 1e-6) for i in range(400000))
        huge = level().replace("    <custom>", '    <sequence name="m_Holes" size="1">\n      <element>400000 %s'
                               '</element>\n    </sequence>\n    <custom>' % points)
        cases = [
            ("level", ["-level", "huge"], 5 << 20, "Error: out of memory while loading level huge\n"),
            ("start-up", [], 200000, "Error: out of memory while loading the textures, the font and the shaders\n"),
        ]
        for name, args, limit, message in cases:
            with self.subTest(name):
                with Game(args, levels={"huge": huge}, env=self.scarce(limit),
                          files={"vorbix.save": PROGRESS}) as game:
                    self.assertEqual(game.wait_exit(60), 255, game.stderr())
                    self.assertIn(message, game.stderr())
                    self.assertNotIn("terminate called", game.stderr())
                    self.assertEqual(read(game.workdir, "vorbix.save"), PROGRESS.encode("latin-1"))
                    self.assertClean(game)


class ProgressionWithAMissingLevel(Sanitized):
    def test_the_missing_level_is_skipped_and_the_statistics_kept(self):
        save = save_file(["level0", "gone", "level1"], current=1, infos=["1 0 2 1 30000 level0"], player="bob")
        with Game([], files={"vorbix.save": save}) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'level1'\n", 60), game.stderr())
            self.assertIn("Warning: vorbix.save: the level gone of the progression is missing from levels/: skipped",
                          game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            written = read(game.workdir, "vorbix.save").decode("latin-1")
            self.assertIn("<element>1 0 2 1 30000 level0</element>", written)
            self.assertIn('<member name="m_iCurrentLevel">2</member>', written)
            self.assertClean(game)

    def test_when_none_is_there_the_message_says_how_to_go_on(self):
        save = save_file(["gone", "lost"], current=0, infos=["1 0 2 1 30000 level0"])
        with Game([], files={"vorbix.save": save}, env=QUICK_ENV) as game:
            self.assertEqual(game.wait_exit(60), 255, game.stderr())
            err = game.stderr()
            self.assertIn("Error: None of the levels that the progression of vorbix.save names is in levels/ "
                          "(the first is gone).", err)
            self.assertIn("-reset (which also clears the statistics)", err)
            self.assertEqual(read(game.workdir, "vorbix.save"), save.encode("latin-1"))
            self.assertClean(game)


class DamagedPrivateSave(Sanitized):
    def test_the_copy_stays_private_replaces_a_link_and_a_new_game_starts(self):
        workdir = tempfile.mkdtemp(prefix="vorbix-e2e-")
        try:
            private = os.path.join(workdir, "private", "save")
            os.makedirs(os.path.dirname(private))
            damaged = "<persist><garbage"
            with open(private, "w") as f:
                f.write(damaged)
            os.chmod(private, 0o600)
            os.symlink(private, os.path.join(workdir, "vorbix.save"))
            elsewhere = os.path.join(workdir, "elsewhere")
            with open(elsewhere, "w") as f:
                f.write("untouched")
            os.symlink(elsewhere, os.path.join(workdir, "vorbix.save.bad"))
            with Game([], workdir=workdir) as game:
                window = game.find_window(timeout=60)
                self.assertIsNotNone(window, game.stderr())
                self.assertTrue(game.wait_for_output("Restarting level 'level0'\n", 60), game.stderr())
                self.assertIn("Warning: vorbix.save is damaged: the default progression starts", game.stderr())
                self.assertIn("Warning: the damaged save file is kept as vorbix.save.bad", game.stderr())
                bad = os.path.join(workdir, "vorbix.save.bad")
                info = os.lstat(bad)
                self.assertTrue(stat.S_ISREG(info.st_mode))
                self.assertEqual(stat.S_IMODE(info.st_mode), 0o600)
                self.assertEqual(read(workdir, "vorbix.save.bad"), damaged.encode())
                self.assertEqual(read(workdir, "elsewhere"), b"untouched")
                game.key(window, "Escape")
                self.assertEqual(game.wait_exit(30), 0, game.stderr())
                self.assertClean(game)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


class StartUpMessagesNameTheCause(Sanitized):
    def test_a_missing_first_texture_and_too_few_descriptors(self):
        def without_sol(workdir):
            os.unlink(os.path.join(workdir, "texs", "sol.tga"))
        cases = [
            ("missing texture", without_sol, (), "(No such file or directory)."),
            ("five descriptors", lambda w: None, ("prlimit", "--nofile=5:5"), "(Too many open files)."),
        ]
        for name, change, prefix, cause in cases:
            with self.subTest(name):
                workdir = workdir_with_own_data(change)
                try:
                    with Game([], workdir=workdir, env=QUICK_ENV, prefix=prefix) as game:
                        self.assertEqual(game.wait_exit(60), 255, game.stderr())
                        self.assertIn("FATAL - Vorbix cannot open its first texture texs/sol.tga " + cause,
                                      game.stderr())
                        self.assertNotIn("texs/ was not found", game.stderr())
                finally:
                    shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
