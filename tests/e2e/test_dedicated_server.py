"""The dedicated server: `vorbix -dedicated` on a test host of its own, with
no DISPLAY in its environment and a preloaded library that ends it at the
first window, X, OpenGL or sound call; real clients on other test hosts,
each under its own Xvfb display and driven with real key events.

The arena is built for the test. Client ids begin at 1 (the server plays
nobody): uno's hero stands in a tight box and its monster, drawn to it, comes
to rest against the box just where dos's hero starts, so dos is caught every
time it comes back; dos's and tres's monsters sit in boxes of their own;
tres's hero starts just short of a switch whose gate stands elsewhere.

Needs root (network namespaces); without it every test fails and says why."""

import os
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

import levels  # noqa: E402
from test_network_game import NO_UDP, SIZE, Player, _box  # noqa: E402
from testnet import TestNet, require_root  # noqa: E402
from dedicated_server import start_dedicated  # noqa: E402
from vorbix_e2e import Game  # noqa: E402

LEVEL = "pen"
BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(HERE, "../../build"))
NO_MEDIA = os.path.join(BUILD_DIR, "tests", "libvorbix_no_media.so")


def arena_level():
    v = lambda p: "(%g,%g,0)" % (p[0], p[1])
    walls = _box(-0.2, -0.2, 0.2, 0.2) + _box(-2.3, -2.3, -1.7, -1.7) + _box(1.5, 1.5, 2.1, 2.1)
    # Client n has its hero at ball start 2n-2 and its monster at 2n-1.
    balls = [(0, 0), (0.8, 0), (0.6, 0), (-2, -2), (1.8, -1.8), (1.8, 1.8)]
    switch = "%s %s 1 6000 5000 0" % (v((1.4, -1.45)), v((2.2, -1.45)))
    triggers = [switch] + ["(0,0,0) (0,0,0) 0 2000 5000 0"] * 15
    body = [
        levels._sequence("m_BlocksPos", ["%s %s" % (v(a), v(b)) for a, b in walls]),
        levels._sequence("m_BallsStart", [v(b) for b in balls]),
        levels._sequence("m_Fences", ["%s %s 0 " % (v((-2.2, 0.6)), v((-1.2, 0.6)))]),
        levels._sequence("m_Triggers", triggers),
        '    <member name="m_PlayerStart">%s</member>' % v((0, 2.2)),
        levels._sequence("m_MonstersStart", [v((0, 2.2))]),
        '    <member name="m_dSceneSize">2.5</member>',
        '    <member name="m_bAutoBorders">1</member>',
        '    <custom></custom>',
    ]
    return (levels.HEADER + '<persist_instances>\n  <instance type="CLevel" id="0">\n' + "\n".join(body) +
            '\n  </instance>\n</persist_instances>\n</persist>\n')


class Client(Player):
    """A real vorbix client on a test host, with this test's arena."""

    def __init__(self, host, args, name):
        self.name = name
        self.game = Game(list(args) + SIZE, levels={LEVEL: arena_level()}, prefix=host.cmd([]))
        self.window = None
        self.answered = 0


class DedicatedServerTest(unittest.TestCase):
    def setUp(self):
        require_root()
        self.assertTrue(os.path.exists(NO_MEDIA), "build the tests first: %s is missing" % NO_MEDIA)
        self.players = []

    def tearDown(self):
        for p in self.players:
            p.close()

    def serve(self, host, extra=()):
        server = start_dedicated(host, {LEVEL: arena_level()}, ["-level", LEVEL] + list(extra), NO_MEDIA)
        self.players.append(server)
        self.assertTrue(server.wait_event('serving "%s"' % LEVEL), server.log())
        return server

    def join(self, host, server_host, name, extra=()):
        client = Client(host, ["-client", server_host.addr, "6334"] + list(extra), name)
        self.players.append(client)
        self.assertTrue(client.wait("ok (%s)" % LEVEL, timeout=60), client.log())
        self.assertIsNotNone(client.open(), client.log())
        client.enter_name()
        return client

    def assertLogs(self, player, text, timeout=30, count=1):
        self.assertTrue(player.wait(text, timeout, count),
                        "%s never printed %r (%d times):\n%s" % (player.name, text, count, player.log()[-4000:]))

    def assertEvent(self, server, text, timeout=30):
        self.assertTrue(server.wait_event(text, timeout), "the server never printed %r:\n%s" % (text, server.log()[-4000:]))

    def kill_cycle(self, killer, killer_id, victim, victim_id, kills):
        """Lets the killer's monster catch `victim` until the killer has
        `kills`; after each death but the last Space plays on."""
        death = "GAME_NG_KILLER %d %d" % (killer_id, victim_id)
        boast = "I am the killer ! %d" % killer_id
        deadline = time.time() + 30 + 10 * kills
        while time.time() < deadline:
            deaths = victim.count(death)
            if deaths > victim.answered:
                killer.wait(boast, timeout=10, count=deaths)
                if killer.count(boast) >= kills:
                    break
                time.sleep(0.5)
                victim.key("space")
                victim.answered = deaths
            time.sleep(0.2)
        self.assertGreaterEqual(killer.count(boast), kills, killer.log()[-3000:])

    def stop_and_see_clients_go(self, server, clients, sig):
        server.proc.send_signal(sig)
        self.assertEqual(server.proc.wait(30), 0, server.log())
        self.assertIn("stopping (%s)" % sig.name, server.stdout())
        for p in clients:
            self.assertLogs(p, "Error: Server disconnected !")
            box = p.game.find_window("Error", timeout=30)
            self.assertIsNotNone(box, p.log())
            p.game.key(box, "Return")
            self.assertEqual(p.game.wait_exit(20), 0)

    def test_two_players_kills_match_end_gate_late_joiner_and_stop(self):
        with TestNet(4) as net:
            host0, host1, host2, host3 = net.hosts
            server = self.serve(host0)
            uno = self.join(host1, host0, "uno")
            dos = self.join(host2, host0, "dos")
            for p, other, name in ((uno, 2, "dos"), (dos, 1, "uno")):
                self.assertLogs(p, "GAME_NG_PLAYER_NAME cli=%d name=%s" % (other, name))
                for kind in (1, 2):
                    self.assertLogs(p, "Building ghost, type %d client id = %d" % (kind, other))
            self.assertEvent(server, 'join       client 1 from %s' % host1.addr)
            self.assertEvent(server, 'name       client 2 is "dos" (2)')

            # uno's monster catches dos: both screens and the server count it.
            self.kill_cycle(uno, 1, dos, 2, 1)
            self.assertLogs(dos, "GAME_NG_PLAYER_INFO cli=1 nb_kill=1 nb_death=0")
            self.assertLogs(uno, "GAME_NG_PLAYER_INFO cli=2 nb_kill=0 nb_death=1")
            # (dos may be caught before its name is known: "client 2" then.)
            self.assertEvent(server, 'kill       "uno" (1) killed ')

            # A late joiner is brought up to date with everybody.
            tres = self.join(host3, host0, "tres")
            for owner, name in ((1, "uno"), (2, "dos")):
                self.assertLogs(tres, "GAME_NG_PLAYER_NAME cli=%d name=%s" % (owner, name))
                for kind in (1, 2):
                    self.assertLogs(tres, "Building ghost, type %d client id = %d" % (kind, owner))
            self.assertLogs(tres, "GAME_NG_PLAYER_INFO cli=1 nb_kill=1")
            for p in (uno, dos):
                self.assertLogs(p, "Building ghost, type 1 client id = 3")
                self.assertLogs(p, "GAME_NG_PLAYER_NAME cli=3 name=tres")

            # tres rolls over the switch: the server decides, every gate opens.
            tres.game.key_down(tres.window, "Up")
            try:
                for p in (uno, dos, tres):
                    self.assertLogs(p, "GAME_NG_TRIGGER_ON 0", timeout=20)
            finally:
                tres.game.key_up(tres.window, "Up")

            # Eight kills end the match everywhere; the server starts the next.
            self.kill_cycle(uno, 1, dos, 2, 8)
            for p in (dos, tres):
                self.assertLogs(p, "GAME_NG_END_MATCH cli=")
            self.assertEvent(server, 'kill       "uno" (1) killed "dos" (2)')
            self.assertEvent(server, 'match end  "uno" (1) wins')
            self.assertIn('"uno" (1) 8/0/0', server.stdout())
            restarts = [p.count("Restarting level") for p in (uno, dos, tres)]
            self.assertEvent(server, "a new match begins", timeout=40)
            for p, before in zip((uno, dos, tres), restarts):
                self.assertLogs(p, "Restarting level", count=before + 1)

            # The server takes no place of its own in anybody's game: no
            # hero, no monster, no name, no score.
            for p in (uno, dos, tres):
                for text in ("Building ghost, type 1 client id = 0", "Building ghost, type 2 client id = 0",
                             "GAME_NG_PLAYER_NAME cli=0", "GAME_NG_PLAYER_INFO cli=0"):
                    self.assertNotIn(text, p.log(), p.name)

            # One who leaves is gone everywhere.
            tres.key("Escape")
            self.assertEqual(tres.game.wait_exit(20), 0)
            self.assertEvent(server, 'leave      "tres" (3)')
            for p in (uno, dos):
                self.assertLogs(p, "CGame::onClientDisconnection 3")

            self.assertIn("[LOG]", open(os.path.join(server.workdir, "net.log")).read())
            self.stop_and_see_clients_go(server, (uno, dos), signal.SIGTERM)
            self.assertNotIn("no_media_preload", server.log())

    def test_tcp_only_game_relays_every_update_and_sigint_stops_it(self):
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            # No datagram gets through: every update travels through the server.
            for h in net.hosts:
                h.nft(NO_UDP)
            server = self.serve(host0, ["-tcp"])
            self.assertIn("objects over TCP only", server.stdout())
            uno = self.join(host1, host0, "uno", ["-tcp"])
            dos = self.join(host2, host0, "dos", ["-tcp"])
            self.assertLogs(uno, "GAME_NG_PLAYER_NAME cli=2 name=dos")
            # Only uno's monster, placed by its relayed updates, can catch dos.
            self.kill_cycle(uno, 1, dos, 2, 1)
            self.assertEvent(server, 'kill       "uno" (1) killed ')
            self.stop_and_see_clients_go(server, (uno, dos), signal.SIGINT)


if __name__ == "__main__":
    unittest.main()
