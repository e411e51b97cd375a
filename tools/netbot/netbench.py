#!/usr/bin/env python3
"""Load figures of the transport with netbot (run by hand, as root; not a test).

    tools/netbot/netbench.py BUILD_DIR [--bots 16 64] [--seconds 10]

For each bot count and transport (UDP, then TCP with "-tcp"), three runs:
  - loopback: the server and all bots in one test host, over 127.0.0.1;
  - hosts: the server on one test host, half the bots on each of two others;
  - delayed: the same with one bot host's link delayed by 50 ms +- 10 ms.
Each bot sends a 44-byte record to all others 10 times a second. Printed per
run: the server's time per processMessages() pass (mean, median, p99) and its
CPU share (the process with its reader threads), the one-way latency from bot
to bot (median, p99; on test hosts between bots of different hosts), and the
bytes per second each bot sent and received (framing included, IP headers
not) next to the floor the records alone need.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "support"))
import testnet  # noqa: E402


def start_server(netbot, host, seconds, bots, workdir):
    with open(os.path.join(workdir, "server.err"), "w") as err:
        proc = host.popen([netbot, "-server", "-seconds", str(seconds), "-expect", str(bots)], stdout=subprocess.PIPE, stderr=err,
                          text=True, cwd=workdir)
    for _ in range(200):
        if "LISTEN" in host.run(["ss", "-ltn", "sport = :6333"]).stdout:
            break
        time.sleep(0.05)
    return proc


def start_bots(netbot, host, server_addr, bots, expect, port, tcp, seconds, workdir, name):
    args = [netbot, "-client", server_addr, "-bots", str(bots), "-expect", str(expect), "-port", str(port),
            "-seconds", str(seconds), "-linger", "2"]
    if tcp:
        args.append("-tcp")
    with open(os.path.join(workdir, name + ".err"), "w") as err:
        return host.popen(args, stdout=subprocess.PIPE, stderr=err, text=True, cwd=workdir)


def run(netbot, kind, bots, tcp, seconds, workdir):
    with testnet.TestNet(3) as net:
        server, left, right = net.hosts
        if kind == "delayed":
            net.delay(right, 50, 10)
        server_proc = start_server(netbot, server, seconds + 6, bots, workdir)
        if kind == "loopback":
            groups = [start_bots(netbot, server, "127.0.0.1", bots, bots, 6334, tcp, seconds, workdir, "bots")]
        else:
            half = bots // 2
            groups = [start_bots(netbot, left, server.addr, half, bots, 6334, tcp, seconds, workdir, "left"),
                      start_bots(netbot, right, server.addr, bots - half, bots, 6334, tcp, seconds, workdir,
                                 "right")]
        reports = [json.loads(g.communicate(timeout=seconds + 60)[0]) for g in groups]
        server_report = json.loads(server_proc.communicate(timeout=30)[0])
    return server_report, reports


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--bots", type=int, nargs="+", default=[16, 64])
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--kinds", nargs="+", default=["loopback", "hosts", "delayed"])
    o = parser.parse_args()
    netbot = os.path.join(os.path.abspath(o.build), "tools", "netbot", "netbot")
    workdir = tempfile.mkdtemp(prefix="netbench-")
    for bots in o.bots:
        for tcp in (False, True):
            for kind in o.kinds:
                s, reports = run(netbot, kind, bots, tcp, o.seconds, workdir)
                key = "latency_tcp" if tcp else "latency_udp"
                if kind != "loopback":
                    key += "_foreign"
                # The median and p99 of the group that measured more samples.
                lat = max((r[key] for r in reports), key=lambda l: l["samples"])
                sent = sum(r["bytes_sent_per_bot_s"] * r["bots"] for r in reports) / bots
                received = sum(r["bytes_received_per_bot_s"] * r["bots"] for r in reports) / bots
                print("%2d bots %s %-8s | server pass us mean %.1f median %.1f p99 %.1f, cpu %.1f %% | "
                      "bot-to-bot ms median %.2f p99 %.2f (%d samples) | B/s per bot sent %.0f (floor %.0f) "
                      "received %.0f (floor %.0f)"
                      % (bots, "TCP" if tcp else "UDP", kind, s.get("pass_us_mean", -1), s.get("pass_us_median", -1),
                         s.get("pass_us_p99", -1), 100 * s.get("cpu_share", -1), lat["median_ms"], lat["p99_ms"],
                         lat["samples"], sent, reports[0]["bytes_sent_floor"], received,
                         reports[0]["bytes_received_floor"]), flush=True)


if __name__ == "__main__":
    main()
