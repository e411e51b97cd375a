"""The launcher dialog used the way a person uses it: controls found by their
labels in the accessibility tree and pressed; the games it starts are the
real vorbix, read back from their command lines."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import launcher_e2e
launcher_e2e.session_main("test_launcher")

from launcher_e2e import Launcher, end_games, games_in, make_workdir, wait_until  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testnet import TestNet  # noqa: E402


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1")
    except OSError:
        return ""


def wait_for_game(workdir, timeout=30):
    return wait_until(lambda: games_in(workdir), timeout, what="a game in %s" % workdir)[0]


class LauncherCase(unittest.TestCase):
    def setUp(self):
        self.workdir = make_workdir()
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.addCleanup(end_games, self.workdir)

    def start(self, **kw):
        launcher = Launcher(self.workdir, **kw)
        self.addCleanup(launcher.close)
        # The games end before the launcher's display does: a game whose X
        # server goes away under it crashes inside the GL library, and its
        # report lands in the launcher's output.
        self.addCleanup(end_games, self.workdir)
        launcher.main_window()
        return launcher


class DialogAndSingleGames(LauncherCase):
    def test_defaults_and_play_starts_the_game_then_closes(self):
        l = self.start()
        self.assertTrue(l.checked("1024x768", "radio button"))
        self.assertFalse(l.checked("640x480", "radio button"))
        self.assertFalse(l.checked("Fullscreen", "check box"))
        self.assertFalse(l.checked("Use level", "check box"))
        self.assertFalse(l.checked("Use TCP only (if your network blocks UDP packets)", "check box"))
        self.assertEqual(l.text_of("Search Address:", "text"), "127.0.0.1")
        self.assertFalse(l.enabled("Search Address:", "text"))
        self.assertEqual(l.text_of("Server name", "text"), "Vorbix server")
        self.assertEqual(l.text_of("Hosting status", "label"), "Server not running.")
        self.assertEqual(l.lines("Levels"), ["alpha", "beta"])
        self.assertFalse(l.enabled("Levels", "table"))
        self.assertEqual(l.lines("Replays"), ["replay.vorbix"])
        self.assertEqual(l.lines("Detected hosts:"), ['Click "Search" to find hosts.'])
        self.assertFalse(l.enabled("Detected hosts:", "table"))
        for button in ("Play !", "Watch replay !", "Search", "Join !", "Host...", "Exit"):
            self.assertTrue(l.enabled(button, "push button"), button)
        l.find("Vorbix - a 3D arena game. README.md beside the game tells how to play.", "label")

        l.press("Play !")
        self.assertEqual(l.proc.wait(20), 0)
        pid, argv = wait_for_game(self.workdir)
        self.assertEqual(argv, ["vorbix", "-size", "1024", "768"])

    def test_level_only_with_use_level_ticked(self):
        # (ticks before Play !, expected command line)
        cases = [
            (["Use level", "select beta", "Use level"], ["vorbix", "-size", "1024", "768"]),
            (["800x600", "Use level", "select beta", "Fullscreen"],
             ["vorbix", "-size", "800", "600", "-full", "-level", "beta"]),
        ]
        for steps, expected in cases:
            with self.subTest(steps=steps):
                l = self.start()
                try:
                    for step in steps:
                        if step.startswith("select "):
                            l.select("Levels", step[len("select "):])
                        elif step.endswith("x600"):
                            l.click(step, "radio button")
                        else:
                            l.click(step, "check box")
                    if steps.count("Use level") == 2:
                        self.assertFalse(l.enabled("Levels", "table"))
                    l.press("Play !")
                    self.assertEqual(l.proc.wait(20), 0)
                    self.assertEqual(wait_for_game(self.workdir)[1], expected)
                finally:
                    end_games(self.workdir)
                    wait_until(lambda: not games_in(self.workdir), 10, what="the game to end")

    def test_replays_messages_and_the_running_game(self):
        l = self.start()
        l.press("Watch replay !")
        self.assertEqual(l.message_box("No replay selected")[-1:], ["Please select a replay first."])
        l.press("Join !")
        self.assertEqual(l.message_box("No host selected")[-1:], ["Please select a host first."])
        self.assertEqual(games_in(self.workdir), [])
        # A typed address that is none: nothing is sent.
        l.click("I know where to search !", "check box")
        l.set_text("Search Address:", "not-an-address")
        l.press("Search")
        self.assertEqual(l.message_box("DirectPlay Sample")[-1:], ["Failed Creating Host Address"])
        self.assertEqual(l.lines("Detected hosts:"), ["Could not create given address"])
        self.assertFalse(l.enabled("Detected hosts:", "table"))

        l.select("Replays", "replay.vorbix")
        l.press("Watch replay !")
        pid, argv = wait_for_game(self.workdir)
        self.assertEqual(argv, ["vorbix", "-play", "replay.vorbix", "-size", "1024", "768"])
        # While the game runs Host and Join are disabled.
        wait_until(lambda: not l.enabled("Join !", "push button"), 5, what="Join disabled")
        self.assertFalse(l.enabled("Host...", "push button"))
        # A replay written meanwhile shows once the game has ended.
        open(os.path.join(self.workdir, "new.vorbix"), "w").close()
        os.kill(pid, 9)
        wait_until(lambda: l.enabled("Join !", "push button"), 5, what="Join enabled again")
        self.assertTrue(l.enabled("Host...", "push button"))
        wait_until(lambda: l.lines("Replays") == ["new.vorbix", "replay.vorbix"], 5, what="the new replay")
        self.assertEqual(l.boxes(), [])

    def test_every_level_is_listed_and_the_list_scrolls(self):
        width = self.start().main_window().queryComponent().getExtents(0).width
        names = ["level%d" % i for i in range(15)] + ["a level with a name far too long for the list " * 3]
        self.workdir = make_workdir(levels=names)
        self.addCleanup(shutil.rmtree, self.workdir, True)
        l = self.start()
        self.assertEqual(l.lines("Levels"), sorted(names))
        table = l.find("Levels", "table")
        view = table.queryComponent().getExtents(0)
        bars = [table.parent.getChildAtIndex(i) for i in range(table.parent.childCount)]
        bars = [b for b in bars if b.getRoleName() == "scroll bar" and l.state(b, l.atspi.STATE_SHOWING)]
        self.assertEqual(len(bars), 1, "one scroll bar shows beside the lines that do not fit")
        # A real bar beside the lines, not an overlay drawn over them that
        # shows only while the pointer moves.
        bar = bars[0].queryComponent().getExtents(0)
        self.assertGreaterEqual(bar.x, view.x + view.width)
        value = bars[0].queryValue()
        self.assertGreater(value.maximumValue, 0)

        def in_view(name):
            for i in range(table.childCount):
                cell = table.getChildAtIndex(i)
                if cell.getRoleName() == "table cell" and cell.name == name:
                    e = cell.queryComponent().getExtents(0)
                    # A line counts as shown when its middle is (the
                    # scroll's last step may leave a pixel of it out).
                    return view.y <= e.y + e.height // 2 <= view.y + view.height
            return False
        self.assertTrue(in_view("level0"))
        self.assertFalse(in_view("level9"))
        value.currentValue = value.maximumValue
        wait_until(lambda: in_view("level9"), 5, what="the last level scrolled into view")
        self.assertFalse(in_view("level0"))
        # The long name is cut: the dialog is as wide as with short names.
        self.assertEqual(l.main_window().queryComponent().getExtents(0).width, width)

    def test_the_chosen_level_stays_chosen_after_a_game(self):
        l = self.start()
        l.click("Use level", "check box")
        l.select("Levels", "beta")
        l.select("Replays", "replay.vorbix")
        l.press("Watch replay !")
        pid, argv = wait_for_game(self.workdir)
        self.assertEqual(argv, ["vorbix", "-play", "replay.vorbix", "-size", "1024", "768", "-level", "beta"])
        wait_until(lambda: not l.enabled("Join !", "push button"), 5, what="Join disabled")
        # The game writes a level of its own meanwhile, and ends.
        open(os.path.join(self.workdir, "levels", "gamma"), "w").close()
        os.kill(pid, 9)
        wait_until(lambda: "gamma" in l.lines("Levels"), 5, what="the level list refilled")
        wait_until(lambda: not games_in(self.workdir), 10, what="the game to end")
        l.press("Play !")
        self.assertEqual(l.proc.wait(20), 0)
        self.assertEqual(wait_for_game(self.workdir)[1], ["vorbix", "-size", "1024", "768", "-level", "beta"])

    def test_without_levels_folder_the_warning_shows_once(self):
        shutil.rmtree(os.path.join(self.workdir, "levels"))
        l = Launcher(self.workdir)
        self.addCleanup(l.close)
        self.assertEqual(l.message_box("Warning")[-1:], ["Cannot find levels directory"])
        l.main_window()
        self.assertEqual(l.lines("Levels"), [])
        self.assertEqual(l.boxes(), [])
        l.press("Exit")
        self.assertEqual(l.proc.wait(20), 0)


class Discovery(LauncherCase):
    """Launchers on test hosts of their own network: hosting, searching by
    broadcast and by address, joining."""

    def workdir_for(self):
        d = make_workdir()
        self.addCleanup(shutil.rmtree, d, True)
        self.addCleanup(end_games, d)
        return d

    def launcher_on(self, host, workdir, **kw):
        l = Launcher(workdir, host=host, **kw)
        self.addCleanup(l.close)
        l.main_window()
        return l

    def search(self, l):
        l.press("Search")
        # The search itself takes about 1.5 s; the list shows its result after.
        wait_until(lambda: l.lines("Detected hosts:") and l.lines("Detected hosts:")[0] != 'Click "Search" to find hosts.',
                   15, what="the search result")
        return l.lines("Detected hosts:")

    def test_search_host_and_join(self):
        with TestNet(2) as net:
            server_host, client_host = net.hosts
            server_dir, client_dir = self.workdir_for(), self.workdir_for()
            server = self.launcher_on(server_host, server_dir)
            client = self.launcher_on(client_host, client_dir)

            # Nothing hosted yet.
            self.assertEqual(self.search(client), ["No hosts found."])
            self.assertFalse(client.enabled("Detected hosts:", "table"))
            client.press("Join !")
            self.assertEqual(client.message_box("No host selected")[-1:], ["Please select a host first."])
            self.assertEqual(games_in(client_dir), [])

            server.set_text("Server name", "Arena of " + "x" * 50)
            server.press("Host...")
            wait_until(lambda: games_in(server_dir), 30, what="the server game")
            self.assertEqual(games_in(server_dir)[0][1], ["vorbix", "-server", "-size", "1024", "768"])
            self.assertEqual(server.text_of("Hosting status", "label"),
                             'Hosting session "Arena of ' + "x" * 31 + '"')
            self.assertEqual(server.lines("Detected hosts:"), ["Disabled while connected."])
            self.assertFalse(server.enabled("Search", "push button"))
            self.assertFalse(server.enabled("Host...", "push button"))

            line = "%s - Arena of %s" % (server_host.addr, "x" * 50)
            # By broadcast: four queries, four answers, one line.
            self.assertEqual(self.search(client), [line])
            self.assertTrue(client.enabled("Detected hosts:", "table"))
            # By the typed address.
            client.click("I know where to search !", "check box")
            self.assertTrue(client.enabled("Search Address:", "text"))
            client.set_text("Search Address:", server_host.addr)
            self.assertEqual(self.search(client), [line])

            client.click("Use TCP only (if your network blocks UDP packets)", "check box")
            client.select("Detected hosts:", line)
            client.press("Join !")
            pid, argv = wait_for_game(client_dir)
            self.assertEqual(argv, ["vorbix", "-client", server_host.addr, "6334", "-tcp", "-size", "1024", "768"])
            # The game that joined is a client of the game the hosting launcher started.
            joined = re.compile(r"\(Server\) Adding client id=\d+ ip=%s port=6334\n" % re.escape(client_host.addr))
            wait_until(lambda: joined.search(read_text(os.path.join(server_dir, "net.log"))), 60,
                       what="the server to take the client")

            # The server's game ends: the advertisement is withdrawn.
            end_games(server_dir)
            wait_until(lambda: server.text_of("Hosting status", "label") == "Server not running.", 10,
                       what="hosting withdrawn")
            self.assertTrue(server.enabled("Search", "push button"))
            self.assertEqual(server.lines("Detected hosts:"), ['Click "Search" to find hosts.'])
            self.assertEqual(self.search(client), ["No hosts found."])

            # A host without a name.
            server.set_text("Server name", "")
            server.press("Host...")
            wait_until(lambda: games_in(server_dir), 30, what="the second server game")
            self.assertEqual(self.search(client), ["%s - <unnamed>" % server_host.addr])

    PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "discovery_peer.py")

    def peer(self, host, *args):
        p = host.popen([sys.executable, self.PEER] + list(args), stdout=subprocess.PIPE, text=True)
        self.addCleanup(p.wait, 10)
        self.addCleanup(p.kill)
        return p

    def test_a_flood_from_one_machine_hides_no_game(self):
        with TestNet(3) as net:
            server_host, flood_host, client_host = net.hosts
            server_dir = self.workdir_for()
            server = self.launcher_on(server_host, server_dir)
            client = self.launcher_on(client_host, self.workdir_for())
            width = server.main_window().queryComponent().getExtents(0).width
            # The longest name allowed: the hosting status is cut, the
            # dialog keeps its width.
            server.set_text("Server name", "W" * 128)
            server.press("Host...")
            wait_until(lambda: games_in(server_dir), 30, what="the server game")
            self.assertTrue(server.text_of("Hosting status", "label").startswith('Hosting session "WWW'))
            self.assertEqual(server.main_window().queryComponent().getExtents(0).width, width)
            flood = self.peer(flood_host, "flood", server_host.addr, "20")
            time.sleep(1)
            # Searched while the flood goes on, at the address typed with a
            # space at each end.
            client.click("I know where to search !", "check box")
            client.set_text("Search Address:", " %s " % server_host.addr)
            self.assertEqual(self.search(client), ["%s - %s" % (server_host.addr, "W" * 128)])
            self.assertEqual(client.boxes(), [])
            self.assertIsNone(flood.poll(), "the flood was still going on")

    def test_names_with_hidden_characters_are_refused(self):
        with TestNet(3) as net:
            server_host, forger_host, client_host = net.hosts
            server_dir, client_dir = self.workdir_for(), self.workdir_for()
            server = self.launcher_on(server_host, server_dir)
            client = self.launcher_on(client_host, client_dir)
            width = client.main_window().queryComponent().getExtents(0).width

            # The launcher hosts under no such name.
            server.set_text("Server name", "\u202e" + "1.2.3.4")
            server.press("Host...")
            self.assertEqual(server.message_box("Error")[-1:],
                             ["A server name cannot hold control, format or text direction characters."])
            self.assertEqual(server.text_of("Hosting status", "label"), "Server not running.")
            self.assertEqual(games_in(server_dir), [])

            hebrew = "\u05e9\u05e8\u05ea \u05d4\u05de\u05e9\u05d7\u05e7"
            server.set_text("Server name", hebrew)
            server.press("Host...")
            wait_until(lambda: games_in(server_dir), 30, what="the server game")
            # A forger answers with a line that would read "1.2.3.4 - ..."
            # first, with a C1 control, with an isolate, and with the longest
            # name allowed.
            long_name = "W" * 128
            forged = ["\u202e" + "4.3.2.1 - x", "a\u0085b", "\u2067" + "x", long_name]
            answerer = self.peer(forger_host, "answer", *[n.encode("utf-8").hex() for n in forged])
            self.assertEqual(answerer.stdout.readline(), "answering\n")
            self.assertEqual(sorted(self.search(client)),
                             sorted(["%s - %s" % (server_host.addr, hebrew),
                                     "%s - %s" % (forger_host.addr, long_name)]))
            # The longest name is cut in the list: the dialog keeps its width.
            self.assertEqual(client.main_window().queryComponent().getExtents(0).width, width)

    def test_a_hosted_game_that_fails_to_start_leaves_no_host(self):
        with TestNet(2) as net:
            alone = tempfile.mkdtemp(prefix="launcher-alone-")
            self.addCleanup(shutil.rmtree, alone, True)
            program = os.path.join(alone, "launcher")
            shutil.copy(launcher_e2e.LAUNCHER, program)
            server_dir = self.workdir_for()
            server = self.launcher_on(net.hosts[0], server_dir, program=program)
            client = self.launcher_on(net.hosts[1], self.workdir_for())
            server.press("Host...")
            # While the box is up the session was hosted...
            wait_until(lambda: server.boxes() == ["Error"], 20, what="the launch error")
            self.assertEqual(server.text_of("Hosting status", "label"), 'Hosting session "Vorbix server"')
            self.assertEqual(server.message_box("Error")[-1:], ["Cannot launch Vorbix !"])
            # ... and is not any more.
            self.assertEqual(server.text_of("Hosting status", "label"), "Server not running.")
            self.assertTrue(server.enabled("Search", "push button"))
            self.assertEqual(self.search(client), ["No hosts found."])


if __name__ == "__main__":
    unittest.main()
