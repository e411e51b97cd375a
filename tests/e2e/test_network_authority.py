"""The network game trusts no participant: real vorbix servers and clients on
test hosts of their own, a hostile participant made of the game's own
network code (netbot -hostile), joins that race the end and the start of a
match, a client without the server's level, a link that dies silently, a
joiner of the other mode and a late joiner's gates.

The arena is built so that nobody meets anybody: every hero and monster
stands in a box of its own, so any death, any restart and any end of match
seen during a test was caused by the test.

Needs root (network namespaces); without it every test fails and says why."""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

import levels  # noqa: E402
from testnet import TestNet, require_root  # noqa: E402
from vorbix_e2e import Game  # noqa: E402

LEVEL = "calm"
BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(HERE, "../../build"))
NETBOT = os.path.join(BUILD_DIR, "tools", "netbot", "netbot")
SIZE = ["-size", "400", "300"]
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer")


def _box(cx, cy, half):
    corners = [(cx - half, cy - half), (cx + half, cy - half), (cx + half, cy + half), (cx - half, cy + half)]
    return [(corners[i], corners[(i + 1) % 4]) for i in range(4)]


def calm_level():
    """The server's hero at the centre and its monster beside it, the first
    client's hero and monster in two corners, each in its own box; a
    toggle that starts on opens the one gate."""
    v = lambda p: "(%g,%g,0)" % (p[0], p[1])
    walls = _box(0, 0, 0.2) + _box(0.6, 0, 0.25) + _box(-2, -2, 0.3) + _box(2, 2, 0.3)
    balls = [(-2, -2), (2, 2)]
    toggle = "%s %s 3 2000 5000 0" % (v((-2.3, 2.3)), v((-2.1, 2.3)))
    # The other fifteen are switches nobody reaches, off for good.
    triggers = [toggle] + ["(2.4,-2.4,0) (2.4,-2.4,0) 1 0 0 0"] * 15
    body = [
        levels._sequence("m_BlocksPos", ["%s %s" % (v(a), v(b)) for a, b in walls]),
        levels._sequence("m_BallsStart", [v(b) for b in balls]),
        levels._sequence("m_Fences", ["%s %s 0 " % (v((1.2, -2.2)), v((2.2, -2.2)))]),
        levels._sequence("m_Triggers", triggers),
        '    <member name="m_PlayerStart">%s</member>' % v((0, 0)),
        levels._sequence("m_MonstersStart", [v((0.6, 0))]),
        '    <member name="m_dSceneSize">2.5</member>',
        '    <member name="m_bAutoBorders">1</member>',
        '    <custom></custom>',
    ]
    return (levels.HEADER + '<persist_instances>\n  <instance type="CLevel" id="0">\n' + "\n".join(body) +
            '\n  </instance>\n</persist_instances>\n</persist>\n')


class Player:
    """One vorbix on one test host, and its window."""

    def __init__(self, host, args, name, with_level=True):
        self.name = name
        self.game = Game(list(args) + SIZE, levels={LEVEL: calm_level()} if with_level else {},
                         prefix=host.cmd([]))
        self.window = None

    def wait(self, text, timeout=30, count=1):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.count(text) >= count:
                return True
            if self.game.proc.poll() is not None:
                break
            time.sleep(0.1)
        return self.count(text) >= count

    def count(self, text):
        return self.game.stderr().count(text)

    def log(self):
        return self.game.stderr()

    def open(self):
        self.window = self.game.find_window(timeout=60)
        return self.window

    def enter_name(self):
        self.game.key(self.window, *(["BackSpace"] * 8 + list(self.name) + ["Return"]))

    def key(self, *keys):
        self.game.key(self.window, *keys)

    def alive(self):
        return self.game.proc.poll() is None

    def close(self):
        self.game.close()


class NetworkAuthorityTest(unittest.TestCase):
    def setUp(self):
        require_root()
        self.players = []

    def tearDown(self):
        for p in self.players:
            p.close()

    def start(self, host, args, name, with_level=True):
        p = Player(host, args, name, with_level)
        self.players.append(p)
        return p

    def start_server(self, host, extra=()):
        server = self.start(host, ["-server", "-level", LEVEL] + list(extra), "sam")
        self.assertTrue(server.wait("game server ok."), server.log())
        self.assertIsNotNone(server.open(), server.log())
        return server

    def join(self, host, server_host, name, extra=(), udp_port=6334):
        client = self.start(host, ["-client", server_host.addr, str(udp_port)] + list(extra), name)
        self.assertTrue(client.wait("ok (%s)" % LEVEL, timeout=60), client.log())
        self.assertIsNotNone(client.open(), client.log())
        return client

    def assertLogs(self, player, text, timeout=30, count=1):
        self.assertTrue(player.wait(text, timeout, count),
                        "%s never printed %r (%d times):\n%s" % (player.name, text, count, player.log()[-4000:]))

    def assertClean(self, *players):
        for p in players:
            for report in SANITIZER_REPORTS:
                self.assertNotIn(report, p.log(), "%s:\n%s" % (p.name, p.log()[-4000:]))

    def netbot(self, host, args, timeout=60):
        bot_dir = tempfile.mkdtemp(prefix="vorbix-netbot-")
        self.addCleanup(shutil.rmtree, bot_dir, True)
        bot = host.popen([NETBOT] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         cwd=bot_dir)
        return bot

    # --- a hostile participant --------------------------------------------

    # Each row: the attack; what shows it was dropped (text, on which
    # player); what must not appear anywhere while it runs (the effect it
    # would have had); whether the server ends the hostile peer.
    ROWS = [
        ("load_level", [("server", "server message 384 from "), ("uno", "server message 384 from ")],
         ["nosuchlevel"], False),
        ("end_match", [("server", "server message 387 from "), ("uno", "server message 387 from ")],
         ["GAME_NG_END_MATCH"], False),
        ("continue", [("server", "GAME_NG_CONTINUE from "), ("server", "server message 391 from ")],
         ["Restarting level"], False),
        ("trigger", [("server", "server message 392 from "), ("uno", "server message 393 from ")],
         ["GAME_NG_TRIGGER_ON", "GAME_NG_TRIGGER_OFF"], False),
        ("ids", [("server", "server message 260 from "), ("uno", "server message 260 from ")],
         ["No more GhostMaster ids"], False),
        # Speaking for others again and again ends the speaker.
        ("move", [("uno", "an update of somebody else's replica"), ("server", "is over its budget of log lines")],
         ["GAME_NG_KILLER"], True),
        ("kill", [("server", "not about a replica of its own"), ("uno", "(not a state update)")],
         ["of client 0 deleted", "of client 1 deleted"], False),
        ("replace", [("server", "an announcement for somebody else's id"), ("uno", "(not a state update)")],
         ["Building ghost, type 1 client id = 0", "Building ghost, type 2 client id = 1"], False),
        ("giant", [("server", "a radius no object of that kind has"), ("uno", "a mass no object of the game has"),
                   ("uno", "a number that is not finite")],
         ["GAME_NG_KILLER"], False),
        ("ball", [("server", "A ball of client"), ("uno", "A ball of client")], [], False),
        ("ask_and_leave", [], [], False),
        ("id_flood", [("server", "is over its bound of id requests")], [], True),
        ("replica_flood", [("server", "is over its bound of replicas")], [], True),
        ("text_flood", [("server", "is over its text budget")], [], True),
    ]

    def honest_game(self, host0, host1):
        server = self.start_server(host0)
        server.enter_name()
        uno = self.join(host1, host0, "uno")
        uno.enter_name()
        for p, owner in ((server, 1), (uno, 0)):
            for kind in (1, 2):
                self.assertLogs(p, "Building ghost, type %d client id = %d" % (kind, owner))
        self.assertLogs(uno, "GAME_NG_PLAYER_NAME cli=0 name=sam")
        time.sleep(1)
        return {"server": server, "uno": uno}

    def hostile_row(self, host0, host2, players, port, mode, dropped, effects, ended):
        server = players["server"]
        before = {name: len(p.log()) for name, p in players.items()}
        bot = self.netbot(host2, ["-client", host0.addr, "-hostile", mode, "-port", str(port), "-seconds", "2"])
        out, err = bot.communicate(timeout=90)
        self.assertEqual(bot.returncode, 0, "%s: %s" % (mode, err[-3000:]))
        report = json.loads(out.strip().splitlines()[-1])
        # Somebody's hero and monster were there to attack.
        self.assertGreaterEqual(report["targets"], 4, report)
        # The honest games first: nothing of the attack took effect.
        time.sleep(1)
        for name, p in players.items():
            new = p.log()[before[name]:]
            for effect in effects:
                self.assertNotIn(effect, new, "%s: %s shows %r:\n%s" % (mode, name, effect, new[-3000:]))
            self.assertTrue(p.alive(), "%s: %s ended:\n%s" % (mode, name, p.log()[-3000:]))
        for name, text in dropped:
            p = players[name]
            self.assertTrue(p.wait(text, timeout=10),
                            "%s: %s never printed %r:\n%s" % (mode, name, text, p.log()[before[name]:][-3000:]))
        self.assertEqual(report["server_lost"], ended, "%s: %s\n%s" % (mode, report, server.log()[-3000:]))
        return "%d sent, dropped%s" % (report["sent"], ", sender ended" if ended else "")

    def test_a_hostile_participant_is_dropped_row_by_row_and_the_honest_game_goes_on(self):
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            players = self.honest_game(host0, host1)
            server, uno = players["server"], players["uno"]
            results = []
            passed = True
            for port, (mode, dropped, effects, ended) in enumerate(self.ROWS, start=7000):
                # Each row is judged on its own: a row that failed (a player
                # ended or hangs) does not hide the next, which gets a game of
                # its own.
                if not passed:
                    for p in (server, uno):
                        p.close()
                        self.players.remove(p)
                    players = self.honest_game(host0, host1)
                    server, uno = players["server"], players["uno"]
                passed = False
                with self.subTest(row=mode):
                    results.append((mode, self.hostile_row(host0, host2, players, port, mode, dropped, effects,
                                                           ended)))
                    passed = True
            # A peer cannot fill the log: the whole table wrote little.
            self.assertLess(len(server.log()), 2 << 20)

            # Twenty connections that never join hold no id for long.
            bot = self.netbot(host2, ["-client", host0.addr, "-hostile", "idle", "-port", "7100", "-seconds", "9"])
            out, err = bot.communicate(timeout=60)
            self.assertEqual(bot.returncode, 0, err[-3000:])
            self.assertEqual(json.loads(out.strip().splitlines()[-1])["closed_by_server"], 20, out)
            self.assertGreaterEqual(server.count("no join from "), 20, server.log()[-3000:])

            # The honest game is whole: a newcomer finds the server's and uno's
            # heroes and monsters, every one placed by its owner's updates, and
            # nobody else's.
            bot = self.netbot(host2, ["-client", host0.addr, "-game", "-port", "7200", "-seconds", "3"])
            out, err = bot.communicate(timeout=60)
            self.assertEqual(bot.returncode, 0, err[-3000:])
            report = json.loads(out.strip().splitlines()[-1])
            self.assertEqual(report["replicas_held"], 4, report)
            self.assertEqual(report["replicas_updated"], 4, report)
            for p in (server, uno):
                self.assertNotIn("GAME_NG_KILLER", p.log())
                self.assertEqual(p.count("Restarting level"), 1, p.log()[-3000:])
            self.assertClean(server, uno)
            print("\nhostile rows: %s" % results, file=sys.stderr)

    # --- joins that race the match's end and start --------------------------

    def test_a_joiner_racing_the_end_and_the_next_match_is_seen_by_everybody_twenty_times(self):
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            server = self.start_server(host0)
            server.enter_name()
            uno = self.join(host1, host0, "uno")
            uno.enter_name()
            # A player caught eight times a match, so that every match ends
            # at once and uno's Space starts the next.
            caught = self.netbot(host2, ["-client", host0.addr, "-game", "-deaths", "8", "-port", "7300",
                                         "-seconds", "600"])
            for attempt in range(20):
                self.assertLogs(uno, "GAME_NG_END_MATCH cli=0", count=attempt + 1, timeout=30)
                duo = self.start(host2, ["-client", host0.addr, "6400"], "duo%s" % chr(ord("a") + attempt))
                # Space on uno's statistics screen while duo starts up.
                self.assertLogs(duo, "Waiting for network sync", timeout=60)
                uno.key("space")
                self.assertLogs(duo, "Client Id is ", timeout=30)
                duo_id = int(re.search(r"Client Id is (\d+)", duo.log()).group(1))
                self.assertLogs(duo, "ok (%s)" % LEVEL, timeout=60)
                self.assertIsNotNone(duo.open(), duo.log())
                # duo gets its name prompt, and everybody sees duo.
                duo.enter_name()
                for p in (server, uno):
                    self.assertLogs(p, "GAME_NG_PLAYER_NAME cli=%d name=%s" % (duo_id, duo.name))
                    for kind in (1, 2):
                        self.assertLogs(p, "Building ghost, type %d client id = %d\n" % (kind, duo_id))
                duo.close()
                self.players.remove(duo)
                self.assertLogs(server, "CGame::onClientDisconnection %d" % duo_id)
            caught.kill()
            self.assertClean(server, uno)

    # --- start-up faults --------------------------------------------------

    def test_a_client_without_the_servers_level_ends_at_once_and_the_server_sees_it_leave(self):
        with TestNet(2) as net:
            host0, host1 = net.hosts
            server = self.start_server(host0)
            server.enter_name()
            client = self.start(host1, ["-client", host0.addr, "6334"], "uno", with_level=False)
            box = client.game.find_window("Error", timeout=60)
            self.assertIsNotNone(box, client.log())
            self.assertIn("The server plays level calm, which is not in your levels/ folder", client.log())
            # The connection ended before the box: the server saw the leave.
            self.assertLogs(server, "CGame::onClientDisconnection 1", timeout=10)
            client.game.key(box, "Return")
            client.game.wait_exit(10)
            self.assertTrue(server.alive())

    def test_a_joiner_of_the_other_mode_is_told_which_option_to_use(self):
        cases = [(["-tcp"], [], "The server plays with -tcp: start this game with -tcp too"),
                 ([], ["-tcp"], "The server plays without -tcp: start this game without -tcp")]
        for server_args, client_args, text in cases:
            with self.subTest(server=server_args, client=client_args), TestNet(2) as net:
                host0, host1 = net.hosts
                server = self.start_server(host0, server_args)
                client = self.start(host1, ["-client", host0.addr, "6334"] + client_args, "uno")
                box = client.game.find_window("Error", timeout=60)
                self.assertIsNotNone(box, client.log())
                self.assertIn(text, client.log())
                self.assertLogs(server, "CGame::onClientDisconnection 1", timeout=10)
                client.game.key(box, "Return")
                client.game.wait_exit(10)
                for p in (server, client):
                    p.close()
                    self.players.remove(p)

    def test_a_client_whose_server_goes_during_the_start_up_ends_at_once(self):
        with TestNet(2) as net:
            host0, host1 = net.hosts
            # A server that takes the connection and says nothing, then goes.
            listener = host0.popen([sys.executable, "-c", (
                "import socket, sys, time\n"
                "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                "s.bind(('0.0.0.0', 6333)); s.listen(1); print('listening', flush=True)\n"
                "c, _ = s.accept(); c.recv(64); print('accepted', flush=True)\n"
                "sys.stdin.readline(); c.close()\n")],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            self.assertEqual(listener.stdout.readline().strip(), "listening")
            client = self.start(host1, ["-client", host0.addr, "6334"], "uno")
            self.assertEqual(listener.stdout.readline().strip(), "accepted")
            self.assertLogs(client, "Waiting for network sync", timeout=60)
            listener.stdin.write("\n")
            listener.stdin.flush()
            gone = time.time()
            box = client.game.find_window("Error", timeout=30)
            self.assertIsNotNone(box, client.log())
            # Long before the 30 s the wait would last.
            self.assertLess(time.time() - gone, 10)
            self.assertIn("Error: Server disconnected !", client.log())
            client.game.key(box, "Return")
            client.game.wait_exit(10)
            listener.wait(10)

    def test_a_client_that_cannot_reach_its_server_says_so_and_fails(self):
        with TestNet(2) as net:
            host0, host1 = net.hosts
            client = self.start(host1, ["-client", host0.addr, "6334"], "uno")
            box = client.game.find_window("Error", timeout=60)
            self.assertIsNotNone(box, client.log())
            self.assertIn("Error: cannot reach the server %s port 6333" % host0.addr, client.log())
            client.game.key(box, "Return")
            self.assertNotEqual(client.game.wait_exit(10), 0)

    # --- while playing ----------------------------------------------------

    def test_a_silently_dead_link_ends_the_peer_on_both_sides(self):
        with TestNet(2) as net:
            host0, host1 = net.hosts
            server = self.start_server(host0)
            server.enter_name()
            uno = self.join(host1, host0, "uno")
            uno.enter_name()
            self.assertLogs(server, "Building ghost, type 1 client id = 1")
            # The cable is pulled: no close, no reset, nothing gets through.
            net.partition(host0, host1)
            cut = time.time()
            self.assertLogs(server, "CGame::onClientDisconnection 1", timeout=40)
            self.assertLogs(uno, "Error: Server disconnected !", timeout=40)
            # A few seconds, not the minutes of the system's own time-outs.
            self.assertLess(time.time() - cut, 40)
            self.assertTrue(server.alive())

    def test_a_late_joiner_sees_the_gates_as_the_others_do(self):
        with TestNet(2) as net:
            host0, host1 = net.hosts
            server = self.start_server(host0)
            server.enter_name()
            # The toggle starts on: the server's gate opens before anybody joins.
            time.sleep(1)
            uno = self.join(host1, host0, "uno")
            self.assertLogs(uno, "GAME_NG_TRIGGER_ON 0")
            for i in range(1, 16):
                self.assertLogs(uno, "GAME_NG_TRIGGER_OFF %d\n" % i)


if __name__ == "__main__":
    unittest.main()
