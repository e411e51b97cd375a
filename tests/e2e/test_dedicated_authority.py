"""The hostile-participant table of test_network_authority.py against the
other kind of server: `vorbix -dedicated` on test host 0 (no display, no
player of its own), two honest real clients on host 1, the hostile
netbot on host 2. Every row must be dropped as it is by a playing host, and
the honest game must go on.

Needs root (network namespaces); without it the test fails and says why."""

import time
import unittest

import test_network_authority as authority
from dedicated_server import start_dedicated

TABLE = "test_a_hostile_participant_is_dropped_row_by_row_and_the_honest_game_goes_on"


def _rows():
    """The playing host's rows, with one witness fewer: in "move" a client's
    own drop of an update that speaks for somebody else is seen beside a
    playing host because the hostile peer's first targets are the host's
    objects; here they are uno's own, of which uno holds no replica (its
    drops of them use up its log lines for that peer). The server's drop,
    the end of the hostile peer and the absence of every effect stay, each
    effect read as a whole line."""
    rows = []
    for mode, dropped, effects, ended in authority.NetworkAuthorityTest.ROWS:
        if mode == "move":
            dropped = [(who, text) for who, text in dropped if text != "an update of somebody else's replica"]
        # With one more player the hostile peer's ids reach 10 by these rows:
        # "client id = 1" must not match its own "client id = 10".
        effects = [e + "\n" if e.startswith("Building ghost") else e for e in effects]
        rows.append((mode, dropped, effects, ended))
    return rows


class DedicatedServerAuthorityTest(authority.NetworkAuthorityTest):
    ROWS = _rows()

    def honest_game(self, host0, host1):
        # A game made again after a failed row starts from nothing.
        for p in [p for p in self.players]:
            p.close()
            self.players.remove(p)
        server = start_dedicated(host0, {authority.LEVEL: authority.calm_level()}, ["-level", authority.LEVEL])
        server.name = "server"
        self.players.append(server)
        self.assertTrue(server.wait_event('serving "%s"' % authority.LEVEL), server.log())
        # Two players, so that the hostile peer finds four objects to attack
        # as it does beside a playing host.
        uno = self.join(host1, host0, "uno")
        uno.enter_name()
        dos = self.join(host1, host0, "dos", udp_port=6335)
        dos.enter_name()
        for p, owner in ((uno, 2), (dos, 1), (server, 1), (server, 2)):
            for kind in (1, 2):
                self.assertLogs(p, "Building ghost, type %d client id = %d" % (kind, owner))
        self.assertLogs(uno, "GAME_NG_PLAYER_NAME cli=2 name=dos")
        self.assertLogs(dos, "GAME_NG_PLAYER_NAME cli=1 name=uno")
        time.sleep(1)
        return {"server": server, "uno": uno, "dos": dos}


# Only the table runs against this kind of server; the other tests of the
# playing host's file are about a host that plays.
for _name in dir(authority.NetworkAuthorityTest):
    if _name.startswith("test_") and _name != TABLE:
        setattr(DedicatedServerAuthorityTest, _name, None)


if __name__ == "__main__":
    unittest.main()
