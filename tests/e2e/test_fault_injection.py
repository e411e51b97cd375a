"""Faults injected into the real game: killed with SIGKILL in the middle of
its saves (writes slowed by a preloaded library), run in a read-only game
directory and on a full disk (small tmpfs mounts; these need root). The save
is always the old or the new complete file, the old files stay
byte-identical when nothing can be written, every failure is reported with
its reason, and the game still ends in order."""

import os
import random
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from levels import level, save_file
from vorbix_e2e import Game, GAME_DIR

BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(GAME_DIR, ".."))
SLOW_WRITE = os.path.join(BUILD_DIR, "tests", "libvorbix_slow_write.so")
OLD_SAVE = save_file(["level0", "level1"], current=1, infos=["1 0 2 1 30000 level0"], player="bob")
RESET_SAVE = save_file(["level%d" % i for i in range(15)], current=0, player="Player")
OLD_REPLAY = b"level0\0" + bytes(range(64))
BESIDE_MONSTER = level(player=(0, 0), monsters=[(0.4, 0)], balls=[(2, 2)])
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def temporaries(folder):
    return [n for n in os.listdir(folder) if ".tmp." in n]


class KilledDuringSaves(unittest.TestCase):
    def test_the_save_is_always_old_or_new_and_temporaries_go_at_the_next_start(self):
        self.assertTrue(os.path.exists(SLOW_WRITE), SLOW_WRITE)
        env = {"LD_PRELOAD": SLOW_WRITE,
               # The preloaded library comes before the sanitizer runtime.
               "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"}
        rng = random.Random(6333)
        workdir = tempfile.mkdtemp(prefix="vorbix-e2e-")
        seen = set()
        left_behind = 0
        try:
            with open(os.path.join(workdir, "vorbix.save"), "w") as f:
                f.write(OLD_SAVE)
            for attempt in range(8):
                if read(os.path.join(workdir, "vorbix.save")) != OLD_SAVE.encode():
                    with open(os.path.join(workdir, "vorbix.save"), "w") as f:
                        f.write(OLD_SAVE)
                # -reset writes the default progress at start-up.
                with Game(["-reset"], workdir=workdir, env=env) as game:
                    self.assertTrue(game.wait_for_output("Restarting level", 60), game.stderr())
                    time.sleep(rng.uniform(0.0, 1.6))
                    game.proc.send_signal(signal.SIGKILL)
                    game.proc.wait(10)
                    game.own_workdir = False
                save = read(os.path.join(workdir, "vorbix.save")).decode("latin-1")
                self.assertIn(save, (OLD_SAVE, RESET_SAVE), "attempt %d left a partial save" % attempt)
                seen.add(save == RESET_SAVE)
                left_behind += len(temporaries(workdir))
            self.assertGreater(left_behind, 0, "no kill landed inside a save: the test proved nothing")
            # The next start cleans up after the killed runs; its own quit
            # leaves nothing behind either.
            with Game([], workdir=workdir) as game:
                window = game.find_window(timeout=60)
                self.assertIsNotNone(window, game.stderr())
                self.assertTrue(game.wait_for_output("Restarting level", 60), game.stderr())
                self.assertEqual(temporaries(workdir), [])
                game.key(window, "Escape")
                self.assertEqual(game.wait_exit(30), 0, game.stderr())
                game.own_workdir = False
            self.assertEqual(temporaries(workdir), [])
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


class SmallFileSystem:
    """A tmpfs of its own holding a game directory (root only)."""

    def __init__(self, size="512k"):
        if os.geteuid() != 0:
            raise AssertionError("these tests mount a small tmpfs and need root (CI runs them as root)")
        self.path = tempfile.mkdtemp(prefix="vorbix-e2e-fs-")
        self.outside = tempfile.mkdtemp(prefix="vorbix-e2e-err-")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", self.path], check=True)
        for d in ("texs", "sounds"):
            os.symlink(os.path.join(GAME_DIR, d), os.path.join(self.path, d))
        os.makedirs(os.path.join(self.path, "levels"))
        with open(os.path.join(self.path, "levels", "beside"), "w") as f:
            f.write(BESIDE_MONSTER)
        with open(os.path.join(self.path, "vorbix.save"), "w") as f:
            f.write(OLD_SAVE)
        with open(os.path.join(self.path, "replay.vorbix"), "wb") as f:
            f.write(OLD_REPLAY)

    def make_read_only(self):
        subprocess.run(["mount", "-o", "remount,ro", self.path], check=True)

    def fill(self):
        fd = os.open(os.path.join(self.path, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            for piece in (65536, 4096, 1):
                try:
                    while True:
                        os.write(fd, b"\0" * piece)
                except OSError:
                    pass
        finally:
            os.close(fd)

    def close(self):
        subprocess.run(["umount", self.path], check=False)
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.outside, ignore_errors=True)


class NothingCanBeWritten(unittest.TestCase):
    def play_a_lost_attempt_and_quit(self, fs, reason):
        with Game(["-level", "beside"], workdir=fs.path, stderr_dir=fs.outside,
                  env={"VORBIX_MESSAGE_BOX_TIMEOUT_MS": "500"}) as game:
            game.own_workdir = False
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'beside'\n", 60), game.stderr())
            time.sleep(13)  # the intro
            game.key(window, "space")
            self.assertTrue(game.wait_for_output("Dead flash !!\n", 30), game.stderr())
            game.key(window, "F12")
            self.assertTrue(game.wait_for_output("Screenshot: ", 10), game.stderr())
            self.assertTrue(game.wait_for_output("Recorder: memory used ", 10), game.stderr())
            game.key(window, "space")   # the attempt ends: the replay is written
            self.assertTrue(game.wait_for_output("Recorder: cannot write", 10), game.stderr())
            time.sleep(0.5)
            game.key(window, "Escape")  # the progress is saved
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            err = game.stderr()
            self.assertIn("Recorder: cannot write replay.vorbix (%s)" % reason, err)
            self.assertIn("Error: CPersistFactory: file vorbix.save cannot be written ! (%s)" % reason, err)
            self.assertIn("Screenshot: Unable to write scrshot000.tga (%s)" % reason, err)
            for mark in SANITIZER_MARKS:
                self.assertNotIn(mark, err)
        self.assertEqual(read(os.path.join(fs.path, "vorbix.save")), OLD_SAVE.encode())
        self.assertEqual(read(os.path.join(fs.path, "replay.vorbix")), OLD_REPLAY)
        self.assertFalse(os.path.exists(os.path.join(fs.path, "scrshot000.tga")))
        self.assertEqual(temporaries(fs.path), [])

    def test_read_only_game_directory(self):
        fs = SmallFileSystem()
        try:
            fs.make_read_only()
            self.play_a_lost_attempt_and_quit(fs, "Read-only file system")
        finally:
            fs.close()

    def test_full_disk(self):
        fs = SmallFileSystem()
        try:
            fs.fill()
            self.play_a_lost_attempt_and_quit(fs, "No space left on device")
        finally:
            fs.close()


if __name__ == "__main__":
    unittest.main()
