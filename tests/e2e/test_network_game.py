"""Network games of real vorbix processes on test hosts of their own: a server
and two clients, each in its own network namespace with its own Xvfb
display, driven with real key events.

The arena is built for the test: the server's hero stands in a tight box and
its monster, hunting it, comes to rest against the box just where the first
client's hero starts, so every time that hero comes back it is caught again;
the clients' monsters sit in boxes of their own; the second client's hero
starts just short of a switch whose gate stands elsewhere.

Needs root (network namespaces); without it every test fails and says why."""

import os
import re
import shutil
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

import json  # noqa: E402
import subprocess  # noqa: E402
import tempfile  # noqa: E402

import levels  # noqa: E402
from testnet import TestNet, require_root  # noqa: E402
from vorbix_e2e import Game  # noqa: E402

LEVEL = "pen"
BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(HERE, "../../build"))
NETBOT = os.path.join(BUILD_DIR, "tools", "netbot", "netbot")
SIZE = ["-size", "400", "300"]
# Where a run may keep its screenshots (the pictures in docs/ come from there).
SHOTS_DIR = os.environ.get("VORBIX_E2E_SHOTS")


def _box(x0, y0, x1, y1):
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return [(corners[i], corners[(i + 1) % 4]) for i in range(4)]


def pen_level():
    v = lambda p: "(%g,%g,0)" % (p[0], p[1])
    walls = _box(-0.2, -0.2, 0.2, 0.2) + _box(-2.3, -2.3, -1.7, -1.7) + _box(1.5, 1.5, 2.1, 2.1)
    # Ball starts place the clients: id n has its hero at start 2n-2 and its
    # monster at start 2n-1.
    balls = [(0.6, 0), (-2, -2), (1.8, -1.8), (1.8, 1.8)]
    switch = "%s %s 1 6000 5000 0" % (v((1.4, -1.45)), v((2.2, -1.45)))
    triggers = [switch] + ["(0,0,0) (0,0,0) 0 2000 5000 0"] * 15
    body = [
        levels._sequence("m_BlocksPos", ["%s %s" % (v(a), v(b)) for a, b in walls]),
        levels._sequence("m_BallsStart", [v(b) for b in balls]),
        levels._sequence("m_Fences", ["%s %s 0 " % (v((-2.2, 0.6)), v((-1.2, 0.6)))]),
        levels._sequence("m_Triggers", triggers),
        '    <member name="m_PlayerStart">%s</member>' % v((0, 0)),
        levels._sequence("m_MonstersStart", [v((0.8, 0))]),
        '    <member name="m_dSceneSize">2.5</member>',
        '    <member name="m_bAutoBorders">1</member>',
        '    <custom></custom>',
    ]
    return (levels.HEADER + '<persist_instances>\n  <instance type="CLevel" id="0">\n' + "\n".join(body) +
            '\n  </instance>\n</persist_instances>\n</persist>\n')


NO_UDP = """
table inet test_no_udp {
  chain input { type filter hook input priority 0; policy accept;
    meta l4proto udp drop
  }
}
"""


class Player:
    """One vorbix on one test host, and its window."""

    def __init__(self, host, args, name):
        self.name = name
        self.game = Game(list(args) + SIZE, levels={LEVEL: pen_level()}, prefix=host.cmd([]))
        self.window = None
        self.answered = 0  # deaths followed by Space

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
        # The entry starts with the saved name (none here); letters only.
        self.game.key(self.window, *(["BackSpace"] * 8 + list(self.name) + ["Return"]))

    def key(self, *keys):
        self.game.key(self.window, *keys)

    def screenshot(self, label):
        before = set(f for f in os.listdir(self.game.workdir) if f.startswith("scrshot"))
        self.key("F12")
        deadline = time.time() + 10
        while time.time() < deadline:
            new = set(f for f in os.listdir(self.game.workdir) if f.startswith("scrshot")) - before
            if new:
                time.sleep(0.3)
                path = os.path.join(self.game.workdir, sorted(new)[0])
                if SHOTS_DIR:
                    os.makedirs(SHOTS_DIR, exist_ok=True)
                    shutil.copy(path, os.path.join(SHOTS_DIR, "%s.tga" % label))
                return path
            time.sleep(0.1)
        return None

    def close(self):
        self.game.close()


class NetworkGameTest(unittest.TestCase):
    def setUp(self):
        require_root()
        self.players = []

    def tearDown(self):
        for p in self.players:
            p.close()

    def start(self, host, args, name):
        p = Player(host, args, name)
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

    def kill_cycle(self, server, victim, victim_id, kills):
        """Lets the server's monster catch `victim` until the server has `kills`;
        after each death but the last Space plays on (the level restarts)."""
        death = "GAME_NG_KILLER 0 %d" % victim_id
        deadline = time.time() + 30 + 10 * kills
        while time.time() < deadline:
            deaths = victim.count(death)
            if deaths > victim.answered:
                server.wait("I am the killer ! 0", timeout=10, count=deaths)
                if server.count("I am the killer ! 0") >= kills:
                    break
                time.sleep(0.5)
                victim.key("space")
                victim.answered = deaths
            time.sleep(0.2)
        self.assertGreaterEqual(server.count("I am the killer ! 0"), kills, server.log()[-3000:])

    def test_three_players_names_replicas_kills_gates_match_end_and_leaving(self):
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            server = self.start_server(host0)
            server.enter_name()

            uno = self.join(host1, host0, "uno")
            uno.enter_name()
            self.assertLogs(server, "GAME_NG_PLAYER_NAME cli=1 name=uno")
            self.assertLogs(uno, "GAME_NG_PLAYER_NAME cli=0 name=sam")
            self.assertLogs(server, "Building ghost, type 1 client id = 1")
            self.assertLogs(server, "Building ghost, type 2 client id = 1")

            # The server's monster catches uno's hero: every screen counts it.
            self.kill_cycle(server, uno, 1, 1)
            self.assertLogs(uno, "GAME_NG_PLAYER_INFO cli=0 nb_kill=1 nb_death=0")
            self.assertLogs(server, "GAME_NG_PLAYER_INFO cli=1 nb_kill=0 nb_death=1")

            # A late joiner is brought up to date with everybody.
            duo = self.join(host2, host0, "duo")
            for owner in (0, 1):
                for kind in (1, 2):
                    self.assertLogs(duo, "Building ghost, type %d client id = %d" % (kind, owner))
            duo.enter_name()
            for p in (server, uno):
                self.assertLogs(p, "Building ghost, type 1 client id = 2")
                self.assertLogs(p, "GAME_NG_PLAYER_NAME cli=2 name=duo")
            self.assertLogs(duo, "GAME_NG_PLAYER_NAME cli=0 name=sam")
            self.assertLogs(duo, "GAME_NG_PLAYER_NAME cli=1 name=uno")
            self.assertLogs(duo, "GAME_NG_PLAYER_INFO cli=0 nb_kill=1")

            # Everybody sees the other two heroes and monsters.
            time.sleep(2)
            for p, label in ((server, "net_server"), (uno, "net_client1"), (duo, "net_client2")):
                self.assertIsNotNone(p.screenshot(label), p.log())

            # duo rolls over the switch: the server decides, every gate opens.
            duo.game.key_down(duo.window, "Up")
            try:
                self.assertLogs(server, "GAME_NG_TRIGGER_HIT 0", timeout=20)
            finally:
                duo.game.key_up(duo.window, "Up")
            for p in (uno, duo):
                self.assertLogs(p, "GAME_NG_TRIGGER_ON 0")
            self.assertNotIn("GAME_NG_TRIGGER_ON", server.log(), "the server keeps its own outputs")

            # Eight kills end the match on all three.
            self.kill_cycle(server, uno, 1, 8)
            for p in (uno, duo):
                self.assertLogs(p, "GAME_NG_END_MATCH cli=0")
            time.sleep(0.5)
            self.assertIsNotNone(duo.screenshot("net_stats"), duo.log())
            restarts = [p.count("Restarting level") for p in (server, uno, duo)]
            # Space on one statistics screen starts the next match everywhere.
            duo.key("space")
            for p, before in zip((server, uno, duo), restarts):
                self.assertLogs(p, "Restarting level", count=before + 1)

            # A client that quits disappears everywhere.
            uno.key("Escape")
            self.assertEqual(uno.game.wait_exit(20), 0)
            for p in (server, duo):
                self.assertLogs(p, "CGame::onClientDisconnection 1")

            # The server goes: the remaining client stops with its message.
            server.game.proc.kill()
            self.assertLogs(duo, "Error: Server disconnected !")
            box = duo.game.find_window("Error", timeout=30)
            self.assertIsNotNone(box, duo.log())
            duo.game.key(box, "Return")
            self.assertEqual(duo.game.wait_exit(20), 0)

    def test_p_in_a_network_game_pauses_nobody(self):
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            server = self.start_server(host0)
            server.enter_name()
            uno = self.join(host1, host0, "uno")
            uno.enter_name()
            duo = self.join(host2, host0, "duo")
            duo.enter_name()
            self.assertLogs(server, "Building ghost, type 1 client id = 2")
            # P only says that a network game cannot pause: duo's hero still
            # rolls over the switch, and the server still decides it for all.
            for p in (server, duo):
                p.key("p")
                self.assertLogs(p, "A network game cannot pause")
            duo.game.key_down(duo.window, "Up")
            try:
                self.assertLogs(server, "GAME_NG_TRIGGER_HIT 0", timeout=20)
            finally:
                duo.game.key_up(duo.window, "Up")
            self.assertLogs(duo, "GAME_NG_TRIGGER_ON 0")
            for p in (server, duo):
                self.assertNotIn("Paused\n", p.log())

    def test_tcp_only_game_replicates_and_kills_and_the_servers_end_stops_both_clients(self):
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            # No datagram gets through: every update has to travel over TCP.
            for h in net.hosts:
                h.nft(NO_UDP)
            server = self.start_server(host0, ["-tcp"])
            self.assertIn("TCP mode only - UDP disabled", server.log())
            server.enter_name()
            uno = self.join(host1, host0, "uno", ["-tcp"])
            uno.enter_name()
            self.assertLogs(server, "Building ghost, type 2 client id = 1")
            self.kill_cycle(server, uno, 1, 1)
            duo = self.join(host2, host0, "duo", ["-tcp"])
            duo.enter_name()
            self.assertLogs(duo, "GAME_NG_PLAYER_INFO cli=0 nb_kill=1")

            server.game.proc.kill()
            for p in (uno, duo):
                self.assertLogs(p, "Error: Server disconnected !")
                box = p.game.find_window("Error", timeout=30)
                self.assertIsNotNone(box, p.log())
                p.game.key(box, "Return")
                self.assertEqual(p.game.wait_exit(20), 0)

    def test_sixteen_bots_play_against_a_real_server_and_client(self):
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            server = self.start_server(host0)
            server.enter_name()
            # In a folder of its own: the transport writes its log beside it.
            bot_dir = tempfile.mkdtemp(prefix="vorbix-netbot-")
            self.addCleanup(shutil.rmtree, bot_dir, True)
            bots = host2.popen([NETBOT, "-client", host0.addr, "-bots", "16", "-game", "-seconds", "18"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=bot_dir)
            # The bots join first: ids 1 to 16.
            self.assertLogs(server, "GAME_NG_PLAYER_NAME cli=", timeout=40, count=16)
            # A player who joins now is answered by every bot.
            uno = self.join(host1, host0, "uno")
            uno.enter_name()
            self.assertLogs(uno, "GAME_NG_PLAYER_INFO cli=", count=16)
            self.assertLogs(uno, "GAME_NG_PLAYER_NAME cli=", count=17)
            names = set(re.findall(r"GAME_NG_PLAYER_NAME cli=\d+ name=(bot\d+)", uno.log()))
            self.assertEqual(names, set("bot%d" % i for i in range(1, 17)))
            for bot in range(1, 17):
                for kind in (1, 2):
                    self.assertLogs(uno, "Building ghost, type %d client id = %d\n" % (kind, bot))
                    self.assertLogs(server, "Building ghost, type %d client id = %d\n" % (kind, bot))
            self.assertLogs(server, "Building ghost, type 1 client id = 17")
            out, err = bots.communicate(timeout=60)
            self.assertEqual(bots.returncode, 0, err)
            report = json.loads(out.strip().splitlines()[-1])
            # Every bot holds the server's, uno's and the 15 other bots' hero
            # and monster, each placed by its updates.
            self.assertEqual(report["replicas_held"], 16 * 2 * 17, report)
            self.assertEqual(report["replicas_updated"], report["replicas_held"], report)
            self.assertGreaterEqual(report["answers"], 32, report)
            for p in (server, uno):
                self.assertIsNone(p.game.proc.poll(), p.log()[-2000:])

    def test_bots_of_a_tcp_only_game_send_their_updates_over_tcp(self):
        with TestNet(2) as net:
            host0, host1 = net.hosts
            for h in net.hosts:
                h.nft(NO_UDP)
            server = self.start_server(host0, ["-tcp"])
            server.enter_name()
            bot_dir = tempfile.mkdtemp(prefix="vorbix-netbot-")
            self.addCleanup(shutil.rmtree, bot_dir, True)
            bots = host1.popen([NETBOT, "-client", host0.addr, "-bots", "2", "-game", "-tcp", "-seconds", "4"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=bot_dir)
            out, err = bots.communicate(timeout=90)
            self.assertEqual(bots.returncode, 0, err)
            report = json.loads(out.strip().splitlines()[-1])
            # Each bot holds the server's hero and monster and the other bot's,
            # and every one of them has been placed by an update: with every
            # datagram dropped, the bots' own went over TCP.
            self.assertEqual(report["replicas_held"], 2 * 4, report)
            self.assertEqual(report["replicas_updated"], report["replicas_held"], report)
            for bot in (1, 2):
                self.assertLogs(server, "Building ghost, type 1 client id = %d\n" % bot)

    def test_delay_and_loss_the_game_plays_on(self):
        with TestNet(2) as net:
            host0, host1 = net.hosts
            net.delay(host1, 50)
            net.loss(host1, 2)
            net.loss(host0, 2)
            server = self.start_server(host0)
            server.enter_name()
            uno = self.join(host1, host0, "uno")
            uno.enter_name()
            self.assertLogs(server, "GAME_NG_PLAYER_NAME cli=1 name=uno")
            self.kill_cycle(server, uno, 1, 2)
            self.assertIsNone(server.game.proc.poll())
            self.assertIsNone(uno.game.proc.poll())
            server.game.proc.kill()
            self.assertLogs(uno, "Error: Server disconnected !")


if __name__ == "__main__":
    unittest.main()
