"""What a real network game costs the real game: its step and frame times and
the bytes per second each player costs, with 0 or N protocol bots in play.

Three test hosts: a real `vorbix -server` on host 0 and one real
`vorbix -client` on host 1 (each under its own Xvfb display, names typed with
real key events), and `netbot -game -bots N` on host 2. Once everybody is in
play the traffic of each host's link is read from the kernel's counters over a
fixed window; then both games are ended with Escape and write their own
figures (VORBIX_FRAME_STATS: every frame in play, see app/frame_stats.h).

The arena is made for the run: both real monsters sit in boxes, so no real
hero is ever caught and every frame counted is one of play; the bots circle
outside, their monsters never within reach of the real heroes. Its 16
trigger slots are timers, as in the game's own levels (-switches: switches
nobody touches, whose outputs never change).

Run as root, on a build without sanitizers:

    VORBIX_GAME_DIR=build-dev/game VORBIX_BUILD_DIR=build-dev \\
        python3 tests/bench/net_game_bench.py [bots] [-tcp] [-seconds S] [-switches]

Prints both games' step, message, drawing and frame times (mean, median,
p99) and every host's bytes per second, also per other player."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import levels  # noqa: E402
from testnet import TestNet  # noqa: E402
from vorbix_e2e import Game  # noqa: E402
from net_traffic import link_bytes  # noqa: E402

LEVEL = "benchpen"
SIZE = ["-size", "640", "480"]
BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(HERE, "../../build-dev"))
NETBOT = os.path.join(BUILD_DIR, "tools", "netbot", "netbot")


def _box(x0, y0, x1, y1):
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return [(corners[i], corners[(i + 1) % 4]) for i in range(4)]


# The level's 16 trigger slots: as in the game's own levels, timers that run
# by themselves (each change of output the server sends to every player over
# TCP); with -switches, switches placed where nobody ever touches them.
TIMER_SLOTS = ["(0,0,0) (0,0,0) 0 2000 5000 0"] * 16
QUIET_SLOTS = ["(5,5,0) (5,5,0) 1 2000 5000 0"] * 16


def bench_level(slots):
    # The server's hero at (-0.35, 0), the client's (any id: two ball starts)
    # at (0.35, 0); the two monsters boxed above and below. The bots' heroes
    # circle at 1.5 to 2.2 from the centre, their monsters at 1.1 to 1.8: a
    # real hero would have to be 0.75 out to be caught.
    walls = _box(-0.25, 0.25, 0.25, 0.75) + _box(-0.25, -0.75, 0.25, -0.25)
    text = levels.level(player=(-0.35, 0), monsters=[(0, 0.5)], balls=[(0.35, 0), (0, -0.5)], walls=walls,
                        size=3)
    start = '    <member name="m_PlayerStart">'
    return text.replace(start, levels._sequence("m_Triggers", slots) + "\n" + start)


class Player:
    """One real vorbix on one test host, timing itself."""

    def __init__(self, host, args, name, level_text):
        self.name = name
        self.stats_dir = tempfile.mkdtemp(prefix="vorbix-bench-")
        self.stats_file = os.path.join(self.stats_dir, "frames.json")
        self.game = Game(list(args) + SIZE, levels={LEVEL: level_text}, prefix=host.cmd([]),
                         env={"VORBIX_FRAME_STATS": self.stats_file})
        self.window = None

    def count(self, text):
        return self.game.stderr().count(text)

    def wait(self, text, timeout=60, count=1):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.count(text) >= count:
                return True
            if self.game.proc.poll() is not None:
                break
            time.sleep(0.1)
        if self.count(text) >= count:
            return True
        raise RuntimeError("%s never printed %r %d times:\n%s" % (self.name, text, count, self.game.stderr()[-3000:]))

    def open(self):
        self.window = self.game.find_window(timeout=60)
        if not self.window:
            raise RuntimeError("%s has no window:\n%s" % (self.name, self.game.stderr()[-3000:]))

    def enter_name(self):
        self.game.key(self.window, *(["BackSpace"] * 8 + list(self.name) + ["Return"]))

    def quit(self):
        """Escape ends the game; its figures are written on the way out."""
        self.game.key(self.window, "Escape")
        code = self.game.wait_exit(30)
        if code != 0:
            raise RuntimeError("%s ended with %s:\n%s" % (self.name, code, self.game.stderr()[-3000:]))
        with open(self.stats_file) as f:
            return json.load(f)

    def close(self):
        self.game.close()
        shutil.rmtree(self.stats_dir, ignore_errors=True)


def parse(argv):
    bots, tcp, seconds, slots = 0, False, 15.0, TIMER_SLOTS
    i = 0
    while i < len(argv):
        a = argv[i]
        if a.isdigit():
            bots = int(a)
        elif a == "-tcp":
            tcp = True
        elif a == "-switches":
            slots = QUIET_SLOTS
        elif a == "-seconds" and i + 1 < len(argv):
            i += 1
            seconds = float(argv[i])
        else:
            raise SystemExit(__doc__)
        i += 1
    return bots, tcp, seconds, slots


def print_figures(role, figures):
    parts = []
    for name in ("step", "messages", "draw", "frame"):
        f = figures[name]
        unit, scale = ("ms", 1000.0) if f["mean_us"] >= 1000 else ("us", 1.0)
        parts.append("%s %.2f / %.2f / %.2f %s" % (name, f["mean_us"] / scale, f["median_us"] / scale,
                                                  f["p99_us"] / scale, unit))
    print("  %-7s %5d frames in play (%.1f fps); mean / median / p99: %s" %
          (role, figures["frame"]["count"], 1e6 / figures["frame"]["mean_us"], "; ".join(parts)))


def main():
    bots, tcp, seconds, slots = parse(sys.argv[1:])
    level_text = bench_level(slots)
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    extra = ["-tcp"] if tcp else []
    players = []
    bot_proc = None
    bot_dir = tempfile.mkdtemp(prefix="vorbix-netbot-")
    try:
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            server = Player(host0, ["-server", "-level", LEVEL] + extra, "sam", level_text)
            players.append(server)
            server.wait("game server ok.")
            server.open()
            if bots:
                # The bots join first and play until the server has gone.
                bot_proc = host2.popen([NETBOT, "-client", host0.addr, "-game", "-bots", str(bots),
                                        "-seconds", str(seconds + 300)] + extra,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=bot_dir)
                server.wait("GAME_NG_PLAYER_NAME cli=", count=bots)
            client = Player(host1, ["-client", host0.addr, "6334"] + extra, "uno", level_text)
            players.append(client)
            client.wait("ok (%s)" % LEVEL)
            client.open()
            for b in range(1, bots + 1):
                client.wait("Building ghost, type 1 client id = %d\n" % b)
                client.wait("Building ghost, type 2 client id = %d\n" % b)
            server.enter_name()
            client.enter_name()
            server.wait("GAME_NG_PLAYER_NAME cli=%d name=uno" % (bots + 1))
            client.wait("GAME_NG_PLAYER_NAME cli=0 name=sam")
            time.sleep(3)  # both countdowns (2 s) over: in play
            before = [link_bytes(h) for h in net.hosts]
            time.sleep(seconds)
            after = [link_bytes(h) for h in net.hosts]
            client_figures = client.quit()
            server_figures = server.quit()
            report = None
            if bot_proc:
                out, err = bot_proc.communicate(timeout=60)
                lines = out.strip().splitlines()
                report = json.loads(lines[-1]) if lines else {"error": err[-2000:]}
            for p in (server, client):
                deaths = len(re.findall(r"GAME_NG_KILLER \d+ \d+", p.game.stderr()))
                if deaths:
                    print("warning: %s saw %d deaths: not every frame was of a living hero" % (p.name, deaths))
    finally:
        for p in players:
            p.close()
        shutil.rmtree(bot_dir, ignore_errors=True)

    total = bots + 2
    print("%d players (server, client, %d bots), %s, %.0f s window, %dx%d, trigger slots: %s" %
          (total, bots, "TCP only" if tcp else "UDP updates", seconds, int(SIZE[1]), int(SIZE[2]),
           "timers" if slots is TIMER_SLOTS else "untouched switches"))
    print("  renderer: %s; load average before the run %s" % (server_figures["renderer"], load))
    print_figures("server", server_figures)
    print_figures("client", client_figures)
    for role, b, a in zip(("server", "client"), before, after):
        sent, received = (a[1] - b[1]) / seconds, (a[0] - b[0]) / seconds
        print("  %-7s sent %8.0f B/s  received %8.0f B/s;  per other player %6.0f / %6.0f B/s" %
              (role, sent, received, sent / (total - 1), received / (total - 1)))
    if bots:
        # What bots send each other stays inside host 2: its link carries
        # only their traffic with the two real games.
        sent, received = (after[2][1] - before[2][1]) / seconds, (after[2][0] - before[2][0]) / seconds
        print("  bots    sent %8.0f B/s  received %8.0f B/s;  per bot %6.0f / %6.0f B/s (to and from the two games)" %
              (sent, received, sent / bots, received / bots))
    if report:
        print("  bots: %s" % json.dumps(report))


if __name__ == "__main__":
    main()
