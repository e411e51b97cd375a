"""What the dedicated server costs, side by side with a playing host in the
same run: `vorbix -dedicated` and then `vorbix -server` on test host 0, each
with one real `vorbix -client` on host 1 (under Xvfb, name typed with real
keys) and `netbot -game -bots N` on host 2.

For each server, over a fixed window once everybody is in play:
  - its CPU share of one core (user + system time of the process and its
    threads, from /proc, over the window);
  - its resident memory (VmRSS, largest sample; VmHWM at the end);
  - its network message pass, p99 and largest (VORBIX_FRAME_STATS: the
    processMessages() time of each game step; a dedicated server steps every
    10 ms, a playing host once a frame);
  - the bytes per second on its link, per other player;
  - the real client's frame rate and frame p99.

The arena is the one of net_game_bench.py: the real monsters sit in boxes,
the bots circle outside, so every frame counted is one of play.

Run as root, on a build without sanitizers:

    VORBIX_GAME_DIR=build-dev/game VORBIX_BUILD_DIR=build-dev \\
        python3 tests/bench/dedicated_bench.py [bots ...] [-tcp] [-seconds S]

(bots default to 16 and 64; without -tcp both UDP and TCP are run)."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from net_game_bench import LEVEL, NETBOT, TIMER_SLOTS, Player, bench_level  # noqa: E402
from net_traffic import link_bytes  # noqa: E402
from testnet import TestNet  # noqa: E402
from vorbix_e2e import BINARY  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line, 12 and 13 after ")".
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def memory_kb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


class Dedicated:
    """`vorbix -dedicated` on a test host, without a display, timing itself."""

    def __init__(self, host, extra, level_text):
        self.name = "dedicated"
        self.workdir = tempfile.mkdtemp(prefix="vorbix-dedicated-bench-")
        os.makedirs(os.path.join(self.workdir, "levels"))
        with open(os.path.join(self.workdir, "levels", LEVEL), "w") as f:
            f.write(level_text)
        self.stats_file = os.path.join(self.workdir, "frames.json")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY")}
        env["VORBIX_FRAME_STATS"] = self.stats_file
        self.out = open(os.path.join(self.workdir, "stdout.txt"), "wb")
        self.err = open(os.path.join(self.workdir, "stderr.txt"), "wb")
        self.proc = subprocess.Popen(host.cmd([BINARY, "-dedicated", "-level", LEVEL] + list(extra)),
                                     cwd=self.workdir, env=env, stdout=self.out, stderr=self.err)
        deadline = time.time() + 60
        while 'serving "%s"' % LEVEL not in self.stdout():
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("the dedicated server did not start:\n" + self.stderr()[-3000:])
            time.sleep(0.1)

    def stdout(self):
        with open(os.path.join(self.workdir, "stdout.txt"), "rb") as f:
            return f.read().decode("latin-1")

    def stderr(self):
        with open(os.path.join(self.workdir, "stderr.txt"), "rb") as f:
            return f.read().decode("latin-1")

    def count(self, text):
        return self.stderr().count(text)

    def wait(self, text, timeout=60, count=1):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.count(text) >= count:
                return True
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        raise RuntimeError("dedicated (exit code %s) never printed %r %d times:\n%s" %
                           (self.proc.poll(), text, count, self.stderr()[-3000:]))

    def quit(self):
        self.proc.send_signal(signal.SIGTERM)
        code = self.proc.wait(30)
        if code != 0:
            raise RuntimeError("the dedicated server ended with %s:\n%s" % (code, self.stderr()[-3000:]))
        with open(self.stats_file) as f:
            return json.load(f)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self.out.close()
        self.err.close()
        shutil.rmtree(self.workdir, ignore_errors=True)


def run_one(kind, bots, tcp, seconds, level_text):
    """One server of `kind` ("dedicated" or "host") with a client and bots."""
    extra = ["-tcp"] if tcp else []
    players, bot_proc = [], None
    bot_dir = tempfile.mkdtemp(prefix="vorbix-netbot-")
    try:
        with TestNet(3) as net:
            host0, host1, host2 = net.hosts
            if kind == "dedicated":
                server = Dedicated(host0, extra, level_text)
            else:
                server = Player(host0, ["-server", "-level", LEVEL] + extra, "sam", level_text)
                server.wait("game server ok.")
                server.open()
            players.append(server)
            # Into a file: 64 bots say more than a pipe holds, and a full pipe
            # would stop them mid-join.
            bot_log = open(os.path.join(bot_dir, "netbot.txt"), "wb")
            bot_proc = host2.popen([NETBOT, "-client", host0.addr, "-game", "-bots", str(bots),
                                    "-seconds", str(seconds + 300)] + extra,
                                   stdout=subprocess.DEVNULL, stderr=bot_log, cwd=bot_dir)
            bot_log.close()
            server.wait("GAME_NG_PLAYER_NAME cli=", count=bots, timeout=300)
            client = Player(host1, ["-client", host0.addr, "6334"] + extra, "uno", level_text)
            players.append(client)
            client.wait("ok (%s)" % LEVEL)
            client.open()
            client.wait("Building ghost, type 2 client id = %d\n" % bots, timeout=300)
            if kind == "host":
                server.enter_name()
            client.enter_name()
            server.wait("GAME_NG_PLAYER_NAME cli=%d name=uno" % (bots + 1))
            time.sleep(3)  # the countdowns (2 s) over: in play
            pid = server.game.proc.pid if kind == "host" else server.proc.pid
            before_link = link_bytes(host0)
            before_cpu = cpu_seconds(pid)
            started = time.time()
            rss = 0
            while time.time() - started < seconds:
                rss = max(rss, memory_kb(pid, "VmRSS"))
                time.sleep(0.5)
            elapsed = time.time() - started
            cpu = cpu_seconds(pid) - before_cpu
            after_link = link_bytes(host0)
            hwm = memory_kb(pid, "VmHWM")
            client_figures = client.quit()
            server_figures = server.quit()
    finally:
        if bot_proc and bot_proc.poll() is None:
            bot_proc.kill()
        for p in players:
            p.close()
        shutil.rmtree(bot_dir, ignore_errors=True)
    # Everybody but the server itself: the bots and the client.
    others = bots + 1
    received, sent = (after_link[0] - before_link[0]) / elapsed, (after_link[1] - before_link[1]) / elapsed
    return {
        "server": kind, "bots": bots, "tcp": tcp,
        "cpu_percent": 100.0 * cpu / elapsed,
        "rss_mb": rss / 1024.0, "hwm_mb": hwm / 1024.0,
        "messages_p99_us": server_figures["messages"]["p99_us"],
        "messages_max_us": server_figures["messages"]["max_us"],
        "messages_count": server_figures["messages"]["count"],
        "sent_per_player": sent / others, "received_per_player": received / others,
        "client_fps": 1e6 / client_figures["frame"]["mean_us"],
        "client_frame_p99_ms": client_figures["frame"]["p99_us"] / 1000.0,
    }


def parse(argv):
    bots, transports, seconds = [], [False, True], 15.0
    i = 0
    while i < len(argv):
        a = argv[i]
        if a.isdigit():
            bots.append(int(a))
        elif a == "-tcp":
            transports = [True]
        elif a == "-udp":
            transports = [False]
        elif a == "-seconds" and i + 1 < len(argv):
            i += 1
            seconds = float(argv[i])
        else:
            raise SystemExit(__doc__)
        i += 1
    return bots or [16, 64], transports, seconds


def main():
    bots_list, transports, seconds = parse(sys.argv[1:])
    level_text = bench_level(TIMER_SLOTS)
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("load average before the runs: %s; %.0f s windows" % (load, seconds))
    print("| players | transport | server | CPU % of one core | RSS MB (peak) | message pass p99 / max us |"
          " sent / received B/s per other player | client fps (frame p99 ms) |")
    print("|---|---|---|---|---|---|---|---|")
    for bots in bots_list:
        for tcp in transports:
            for kind in ("dedicated", "host"):
                r = run_one(kind, bots, tcp, seconds, level_text)
                print("| %d bots + 1 client | %s | %s | %.1f | %.1f (%.1f) | %.0f / %.0f | %.0f / %.0f | %.1f (%.1f) |" % (
                    bots, "TCP" if tcp else "UDP", "dedicated" if kind == "dedicated" else "playing host",
                    r["cpu_percent"], r["rss_mb"], r["hwm_mb"], r["messages_p99_us"], r["messages_max_us"],
                    r["sent_per_player"], r["received_per_player"], r["client_fps"], r["client_frame_p99_ms"]))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
