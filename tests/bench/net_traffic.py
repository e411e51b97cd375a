"""How many bytes per second one player of a network game costs: a server
and N clients, real vorbix processes on test hosts, every player in play;
the traffic of each host's link is read from the kernel's counters over a
fixed window. Run as root, with VORBIX_GAME_DIR pointing at a built game:

    python3 tests/bench/net_traffic.py [clients] [-tcp]

Prints, per host, the bytes per second it sent and received."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from testnet import TestNet  # noqa: E402
import test_network_game as netgame  # noqa: E402

WINDOW_S = 10


def link_bytes(host):
    out = host.run(["cat", "/proc/net/dev"]).stdout
    for line in out.splitlines():
        if line.strip().startswith("eth0:"):
            fields = line.split(":", 1)[1].split()
            return int(fields[0]), int(fields[8])
    raise RuntimeError("no eth0 in %s" % host.ns)


def main():
    clients = int(sys.argv[1]) if len(sys.argv) > 1 and sys.argv[1].isdigit() else 2
    extra = ["-tcp"] if "-tcp" in sys.argv else []
    players = []
    with TestNet(clients + 1) as net:
        try:
            server = netgame.Player(net.hosts[0], ["-server", "-level", netgame.LEVEL] + extra, "sam")
            players.append(server)
            assert server.wait("game server ok."), server.log()
            server.open()
            server.enter_name()
            for i in range(clients):
                c = netgame.Player(net.hosts[i + 1], ["-client", net.hosts[0].addr, "6334"] + extra,
                                   "p%d" % (i + 1))
                players.append(c)
                assert c.wait("ok (%s)" % netgame.LEVEL, 60), c.log()
                c.open()
                c.enter_name()
            time.sleep(4)  # every countdown over
            before = [link_bytes(h) for h in net.hosts]
            time.sleep(WINDOW_S)
            after = [link_bytes(h) for h in net.hosts]
            mode = "TCP only" if extra else "UDP updates"
            print("%d players, %s, %d s window" % (clients + 1, mode, WINDOW_S))
            for h, b, a in zip(net.hosts, before, after):
                role = "server" if h.index == 0 else "client %d" % h.index
                print("  %-9s sent %7.0f B/s  received %7.0f B/s" %
                      (role, (a[1] - b[1]) / WINDOW_S, (a[0] - b[0]) / WINDOW_S))
        finally:
            for p in players:
                p.close()


if __name__ == "__main__":
    main()
