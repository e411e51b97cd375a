"""The game installed with `cmake --install` into a prefix of its own and
started from a folder without game data: its data comes from
<prefix>/share/games/vorbix, the player's files go to $XDG_DATA_HOME/vorbix,
the player's levels come before the shipped ones, and a player folder that
cannot be made is named in a warning while the game plays on without
writing anything."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from levels import level
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testnet import TestNet  # noqa: E402
import vorbix_e2e  # noqa: E402
from vorbix_e2e import Game  # noqa: E402

BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(vorbix_e2e.GAME_DIR, ".."))
OWN_LEVEL0 = level(player=(0, 0), monsters=[(-1.5, 0)], balls=[(1, 1), (1, -1), (-1, 1)])


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vorbix-prefix-")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        cls.data = os.path.join(cls.prefix, "share", "games", "vorbix") + "/"
        cls.shipped = files_under(cls.data)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vorbix-home-")
        self.addCleanup(shutil.rmtree, self.home, True)

    def game(self, args=(), data_home="", prefix=()):
        vorbix_e2e.BINARY = os.path.join(self.prefix, "games", "vorbix")
        try:
            return Game(list(args), workdir=self.home, game_data=False, stderr_dir=self.home, prefix=prefix,
                        env={"HOME": self.home, "XDG_DATA_HOME": data_home, "VORBIX_MESSAGE_BOX_TIMEOUT_MS": "300"})
        finally:
            vorbix_e2e.BINARY = os.path.join(vorbix_e2e.GAME_DIR, "vorbix")

    def quit(self, game, window):
        game.key(window, "Escape")
        self.assertEqual(game.wait_exit(30), 0, game.stderr())

    def test_the_players_level_comes_first_and_the_shipped_one_is_never_written(self):
        own = os.path.join(self.home, "data", "vorbix")
        os.makedirs(os.path.join(own, "levels"))
        with open(os.path.join(own, "levels", "level0"), "w") as f:
            f.write(OWN_LEVEL0)
        cases = [
            (["-level", "level0"], "Loading level %s/levels/level0\n" % own),
            (["-level", "level1"], "Loading level %slevels/level1\n" % self.data),
        ]
        for args, loading in cases:
            with self.subTest(args=args):
                with self.game(args, data_home=os.path.join(self.home, "data")) as game:
                    window = game.find_window(timeout=60)
                    self.assertIsNotNone(window, game.stderr())
                    self.assertTrue(game.wait_for_output("Restarting level ", 60), game.stderr())
                    self.assertIn(loading, game.stderr())
                    self.assertIn("Player files (save, replays, screenshots, net.log, levels) in %s/\n" % own,
                                  game.stderr())
                    self.quit(game, window)
        self.assertTrue(os.path.isfile(os.path.join(own, "vorbix.save")))
        self.assertEqual(files_under(self.data), self.shipped)
        self.assertEqual(sorted(os.listdir(self.home)), ["data", "stderr.txt"])

    def test_a_name_outside_the_levels_folders_is_refused_in_installed_mode_too(self):
        with self.game(["-level", "../vorbix.save"]) as game:
            self.assertEqual(game.wait_exit(60), 255, game.stderr())
            self.assertIn("PERSIST: invalid level name ../vorbix.save !", game.stderr())

    def test_a_player_folder_that_cannot_be_made_is_named_and_the_game_plays_on_without_saving(self):
        blocker = os.path.join(self.home, "blocker")
        with open(blocker, "w") as f:
            f.write("a file where the data home's folder would be\n")
        with self.game(data_home=os.path.join(blocker, "share")) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'level0'\n", 60), game.stderr())
            self.assertIn("Warning: cannot create the player folder %s/share/vorbix/ (%s is not a folder): the game "
                          "plays on without saving" % (blocker, blocker), game.stderr())
            time.sleep(14.5)  # the intro
            game.key(window, "space")  # title -> countdown
            self.assertTrue(game.wait_for_output("Recorder: start recording !\n", 20), game.stderr())
            self.quit(game, window)
        err = game.stderr()
        for fault in ("AddressSanitizer", "runtime error:", "cannot be written"):
            self.assertNotIn(fault, err)
        self.assertEqual(sorted(os.listdir(self.home)), ["blocker", "stderr.txt"])
        self.assertEqual(files_under(self.data), self.shipped)

    def test_the_network_log_goes_to_the_players_folder(self):
        # The server listens on a test host of its own, never on this machine's ports.
        with TestNet(hosts=1) as net:
            with self.game(["-server"], prefix=net.hosts[0].cmd([])) as game:
                window = game.find_window(timeout=60)
                self.assertIsNotNone(window, game.stderr())
                self.assertTrue(game.wait_for_output("Restarting level ", 60), game.stderr())
                self.quit(game, window)
        with open(os.path.join(self.home, ".local", "share", "vorbix", "net.log")) as f:
            self.assertIn("Server sockets started.", f.read())
        self.assertEqual(sorted(os.listdir(self.home)), [".local", "stderr.txt"])

    def test_the_installed_dedicated_server_runs_as_its_service_unit_runs_it(self):
        # dist/vorbix-dedicated.service: the state folder is the working
        # directory and the data home; no display, the shipped level0.
        state = self.home
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY")}
        env.update({"HOME": "/nonexistent", "XDG_DATA_HOME": state})
        with TestNet(hosts=1) as net:
            with open(os.path.join(state, "out.txt"), "wb") as out, open(os.path.join(state, "err.txt"), "wb") as err:
                proc = net.hosts[0].popen([os.path.join(self.prefix, "games", "vorbix"), "-dedicated", "-level",
                                           "level0"], cwd=state, env=env, stdout=out, stderr=err)
                deadline = time.time() + 60
                while 'serving "level0"' not in open(os.path.join(state, "out.txt")).read():
                    self.assertIsNone(proc.poll(), open(os.path.join(state, "err.txt")).read())
                    self.assertLess(time.time(), deadline, open(os.path.join(state, "err.txt")).read())
                    time.sleep(0.1)
                proc.terminate()
                self.assertEqual(proc.wait(30), 0, open(os.path.join(state, "err.txt")).read())
        self.assertIn("Installed mode: game data in %s\n" % self.data, open(os.path.join(state, "err.txt")).read())
        with open(os.path.join(state, "vorbix", "net.log")) as f:
            self.assertIn("Server sockets started.", f.read())
        self.assertEqual(files_under(self.data), self.shipped)

    def test_help_names_the_mode_and_the_folders(self):
        with self.game(["-help"]) as game:
            self.assertEqual(game.wait_exit(60), 255, game.stderr())
            err = game.stderr()
            self.assertIn("Installed mode: game data in %s\n" % self.data, err)
            self.assertIn("Player files (save, replays, screenshots, net.log, levels) in %s/.local/share/vorbix/\n"
                          % self.home, err)

    def test_the_manual_page_lists_every_option_of_help(self):
        with self.game(["-help"]) as game:
            self.assertEqual(game.wait_exit(60), 255, game.stderr())
            options = [line.split()[0] for line in game.stderr().splitlines() if line.startswith("  -")]
        self.assertIn("-size", options)
        with gzip.open(os.path.join(self.prefix, "share", "man", "man6", "vorbix.6.gz"), "rt") as f:
            entries = {word.strip('",') for line in f if line.startswith((".B ", ".BI ", ".BR "))
                       for word in line.replace("\\-", "-").split()[1:]}
        for option in options + ["-help", "--help", "-h"]:
            self.assertIn(option, entries)


if __name__ == "__main__":
    unittest.main()
