"""The Debian package on the machine it is built on (root, as CI runs): it
installs with apt-get, a new player who is not root plays the installed game
from their home with real keys, the editor's save lands in the player's
levels and plays with -level, the installed launcher starts the installed
game and a replay of the player's folder, a player folder the player cannot
write is named while the game plays on, nothing is written under /usr, and removing the package leaves none of
its files behind. Ends with a line "N passed, N failed"."""

import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "e2e")
sys.path.insert(0, E2E)
os.environ["VORBIX_GAME_DIR"] = "/usr/games"

from vorbix_e2e import Game  # noqa: E402

BUILD_DIR = os.environ.get("VORBIX_PACKAGE_BUILD_DIR", os.path.join(HERE, "..", "..", "build-pkg"))
PLAYER = "vorbixplayer%d" % os.getpid()
DATA = "/usr/share/games/vorbix/"


def run(*args, **kw):
    return subprocess.run(list(args), check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          **kw).stdout


def package_paths(deb):
    """The paths the package holds ("/usr/games/vorbix", ...), folders too."""
    paths = []
    listing = subprocess.run("dpkg-deb --fsys-tarfile '%s' | tar -t" % deb, shell=True, check=True,
                             stdout=subprocess.PIPE, text=True).stdout
    for line in listing.splitlines():
        p = "/" + line.lstrip("./").rstrip("/")
        if p != "/":
            paths.append(p)
    return paths


def usr_changes_since(marker):
    """Every path under /usr created or changed after `marker` was touched."""
    out = subprocess.run(["find", "/usr", "-xdev", "-newer", marker], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout
    return out.split()


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("installs a package and adds a user: root only (CI runs it as root)")
        debs = sorted(glob.glob(os.path.join(BUILD_DIR, "vorbix_*.deb")))
        if not debs:
            raise AssertionError("no package in %s: build it with cpack -G DEB" % BUILD_DIR)
        cls.deb = os.path.abspath(debs[-1])
        if subprocess.run(["dpkg", "-s", "vorbix"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            raise AssertionError("vorbix is installed already: the test would remove someone's package")
        cls.paths = package_paths(cls.deb)
        cls.existed = {p for p in cls.paths if os.path.lexists(p)}
        cls.tmp = tempfile.mkdtemp(prefix="vorbix-package-")
        os.chmod(cls.tmp, 0o755)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        cls.install_output = run("apt-get", "install", "-y", "--no-install-recommends", cls.deb, env=env)
        cls.marker = os.path.join(cls.tmp, "installed")
        with open(cls.marker, "w"):
            pass
        time.sleep(1.1)  # find's -newer compares whole seconds on some file systems
        run("useradd", "--create-home", "--shell", "/bin/sh", PLAYER)
        cls.home = pwd.getpwnam(PLAYER).pw_dir
        cls.own = os.path.join(cls.home, ".local", "share", "vorbix")
        cls.skeleton = set(os.listdir(cls.home))

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["userdel", "--remove", PLAYER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if subprocess.run(["dpkg", "-s", "vorbix"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            subprocess.run(["apt-get", "purge", "-y", "vorbix"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def player_game(self, args=()):
        """/usr/games/vorbix started by the player from their home."""
        env = {"HOME": self.home, "USER": PLAYER, "LOGNAME": PLAYER, "XDG_DATA_HOME": "",
               "VORBIX_MESSAGE_BOX_TIMEOUT_MS": "2000"}
        return Game(list(args), workdir=self.home, game_data=False, stderr_dir=self.tmp, env=env,
                    prefix=("runuser", "-u", PLAYER, "--"))

    def test_1_a_player_plays_level0_and_the_progress_is_in_their_folder(self):
        for path in ("/usr/games/vorbix", "/usr/games/vorbix-launcher", DATA + "texs/sol.tga",
                     DATA + "levels/level0", "/usr/share/applications/vorbix.desktop",
                     "/usr/share/icons/hicolor/64x64/apps/vorbix.png", "/usr/share/man/man6/vorbix.6.gz"):
            self.assertTrue(os.path.exists(path), path)
        shipped = open(DATA + "vorbix.save", "rb").read()
        with self.player_game() as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'level0'\n", 60), game.stderr())
            err = game.stderr()
            self.assertIn("Installed mode: game data in %s\n" % DATA, err)
            self.assertIn("Player files (save, replays, screenshots, net.log, levels) in %s/\n" % self.own, err)
            self.assertIn("Loading level %slevels/level0\n" % DATA, err)
            time.sleep(14.5)  # the intro lasts 12 s from start-up
            game.key(window, "space")  # title -> countdown
            self.assertTrue(game.wait_for_output("Recorder: start recording !\n", 20), game.stderr())
            # Rolled forwards until the attempt ends (the monster catches
            # the hero, or a hole takes it); a slow machine only takes longer.
            game.key_down(window, "Up")
            ended = game.wait_for_output("Recorder: memory used ", 120)
            game.key_up(window, "Up")
            self.assertTrue(ended, game.stderr())
            game.key(window, "F12")
            shot = os.path.join(self.own, "scrshot000.tga")
            deadline = time.time() + 10
            while not os.path.exists(shot) and time.time() < deadline:
                time.sleep(0.2)
            time.sleep(0.5)
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
        save = open(os.path.join(self.own, "vorbix.save"), "rb").read()
        self.assertNotEqual(save, shipped, "the attempt is not in the player's save")
        self.assertIn(b"level0</element>", save)
        self.assertEqual(open(DATA + "vorbix.save", "rb").read(), shipped)
        for name in ("replay.vorbix", "scrshot000.tga"):
            path = os.path.join(self.own, name)
            self.assertTrue(os.path.isfile(path), name)
            self.assertEqual(os.stat(path).st_uid, pwd.getpwnam(PLAYER).pw_uid)
        # .cache is the drivers' (Mesa's shader cache), not the game's.
        self.assertEqual(set(os.listdir(self.home)) - self.skeleton - {".cache"}, {".local"},
                         "the game wrote into its working directory")

    def test_2_an_editor_save_lands_in_the_players_levels_and_plays_with_level(self):
        with self.player_game() as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level ", 60), game.stderr())
            game.key(window, "Tab", delay_ms=80)  # from the intro into the editor
            time.sleep(0.5)
            game.key(window, "s", *(["BackSpace"] * 8), "m", "i", "n", "e", "Return", delay_ms=80)
            self.assertTrue(game.wait_for_output("Editor: Level saved as mine\n", 10), game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
        mine = os.path.join(self.own, "levels", "mine")
        self.assertTrue(os.path.isfile(mine))
        self.assertFalse(os.path.exists(DATA + "levels/mine"))
        with self.player_game(["-level", "mine"]) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'mine'\n", 60), game.stderr())
            self.assertIn("Loading level %s\n" % mine, game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())

    def test_3_the_installed_launcher_starts_the_installed_game(self):
        # The launcher's test runs as the player, on an accessibility bus of
        # the player's own; it reads the helpers from a folder the player can read.
        helpers = os.path.join(self.tmp, "helpers")
        os.makedirs(helpers)
        for src in (os.path.join(HERE, "launcher_as_player.py"), os.path.join(E2E, "launcher_e2e.py"),
                    os.path.join(E2E, "vorbix_e2e.py")):
            shutil.copy(src, helpers)
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin:/usr/games", "HOME": self.home, "USER": PLAYER,
               "LOGNAME": PLAYER, "ALSOFT_DRIVERS": "null"}
        r = subprocess.run(["runuser", "-u", PLAYER, "--", "env", "-i"] + ["%s=%s" % kv for kv in env.items()] +
                           ["/usr/bin/python3", os.path.join(helpers, "launcher_as_player.py")],
                           cwd=self.home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("launched /usr/games/vorbix", r.stdout)

    def test_4_a_player_folder_the_player_cannot_write_is_named_and_the_game_plays_on(self):
        save = os.path.join(self.own, "vorbix.save")
        before = open(save, "rb").read()
        os.chmod(self.own, 0o500)
        try:
            with self.player_game() as game:
                window = game.find_window(timeout=60)
                self.assertIsNotNone(window, game.stderr())
                self.assertTrue(game.wait_for_output("Restarting level 'level0'\n", 60), game.stderr())
                self.assertIn("Warning: cannot write into the player folder %s/ (Permission denied): the game "
                              "plays on without saving" % self.own, game.stderr())
                game.key(window, "Escape")
                self.assertEqual(game.wait_exit(30), 0, game.stderr())
                self.assertNotIn("cannot be written", game.stderr())
        finally:
            os.chmod(self.own, 0o700)
        self.assertEqual(open(save, "rb").read(), before)

    def test_5_nothing_written_under_usr_and_removal_leaves_no_file(self):
        self.assertEqual(usr_changes_since(self.marker), [])
        listed = run("dpkg", "-L", "vorbix").split()
        self.assertEqual(sorted(p for p in listed if p != "/."), sorted(self.paths))
        run("apt-get", "purge", "-y", "vorbix", env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        left = [p for p in self.paths if p not in self.existed and os.path.lexists(p)]
        self.assertEqual(left, [], "files of the package left after its removal")
        gone = [p for p in self.existed if not os.path.lexists(p)]
        self.assertEqual(gone, [], "the removal took folders that were there before")


if __name__ == "__main__":
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(InstalledPackage)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed - len(result.skipped), failed))
    sys.exit(0 if result.wasSuccessful() else 1)
