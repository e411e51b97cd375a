"""The transport between test hosts: a server and two clients at their own
addresses, with netbot as the participants (it links the network library
alone). Needs root, like every test that builds test hosts."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import testnet  # noqa: E402

BUILD = os.environ.get("VORBIX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build-test"))
NETBOT = os.path.join(BUILD, "tools", "netbot", "netbot")


def start_server(workdir, host, seconds):
    with open(os.path.join(workdir, "server.err"), "w") as log:
        proc = host.popen([NETBOT, "-server", "-seconds", str(seconds)], stdout=subprocess.DEVNULL,
                          stderr=log, cwd=workdir)
    # The server listens once its transport has started.
    deadline = time.time() + 10
    while time.time() < deadline:
        if host.run(["ss", "-ltn", "sport = :6333"]).stdout.count("LISTEN"):
            return proc
        time.sleep(0.05)
    raise AssertionError("the server never listened")


def start_client(workdir, host, server, name, *args):
    with open(os.path.join(workdir, name + ".err"), "w") as log:
        return host.popen([NETBOT, "-client", server.addr, "-bots", "1", "-expect", "2"] + list(args),
                          stdout=subprocess.PIPE, stderr=log, text=True, cwd=workdir)


def result(proc, timeout):
    out, _ = proc.communicate(timeout=timeout)
    if proc.returncode != 0:
        raise AssertionError("netbot ended with %d: %s" % (proc.returncode, out))
    return json.loads(out)


def stream_from_other(report, stream):
    """The record stream a client heard from the other client (id 1 or 2)."""
    found = [s for s in report["streams"] if s["stream"] == stream and s["from"] in (1, 2)]
    return found[0] if found else None


class RoutingAcrossHosts(unittest.TestCase):
    """The transport's routing table (tests/net/net_routes.h) and a client
    leaving, with the server and each client in a test host of its own."""

    def test_every_routing_rule_between_three_hosts(self):
        testnet.require_root()
        program = os.path.join(BUILD, "tests", "test_net")
        self.assertTrue(os.path.exists(program), "test_net is not built: " + program)
        with testnet.TestNet(3) as net:
            env = dict(os.environ)
            env["VORBIX_TEST_HOSTS"] = ",".join("%s=%s" % (h.ns, h.addr) for h in net.hosts)
            run = subprocess.run([program, "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=CTransportHosts.DISABLED_EveryRoutingRuleAndALeaveAcrossTestHosts"],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stdout[-4000:])
            self.assertIn("[  PASSED  ] 1 test.", run.stdout)


class ThreeHosts(unittest.TestCase):
    def setUp(self):
        testnet.require_root()
        self.assertTrue(os.path.exists(NETBOT), "netbot is not built: " + NETBOT)
        # Each participant's net.log and standard error, kept on failure.
        self.workdir = tempfile.mkdtemp(prefix="vorbix-netbot-")

    def test_clients_reach_each_other_over_udp_without_the_server(self):
        with testnet.TestNet(3) as net:
            server, a, b = net.hosts
            start_server(self.workdir, server, 30)
            clients = [start_client(self.workdir, h, server, "client%d" % i, "-seconds", "3", "-linger", "1")
                       for i, h in enumerate((a, b))]
            # Joined over TCP; from here on the server takes no datagram at
            # all, so every record a client hears came straight from the other.
            time.sleep(1.5)
            server.nft("""
table inet no_udp {
  chain input { type filter hook input priority 0; policy accept;
    udp dport 6333 counter drop
  }
}
""")
            reports = [result(c, 30) for c in clients]
            for report in reports:
                heard = stream_from_other(report, "udp")
                self.assertIsNotNone(heard, report)
                self.assertGreaterEqual(heard["received"], 0.9 * report["sent_per_bot"], report)
            counted = server.run(["nft", "list", "table", "inet", "no_udp"]).stdout
            self.assertRegex(counted, r"counter packets [1-9]", "the clients did send to the server too")

    def test_tcp_arrives_complete_and_in_order_and_udp_goes_on_with_delay_and_loss(self):
        with testnet.TestNet(3) as net:
            server, a, b = net.hosts
            for client in (a, b):
                net.delay(client, 50, 10)
            for host in net.hosts:
                net.loss(host, 2)
            start_server(self.workdir, server, 40)
            seconds = 6
            # A TCP record lost near the end waits for its retransmission,
            # which backs off over a delayed, lossy (and, on a loaded
            # machine, slow) link: the receivers listen long after sending.
            clients = [start_client(self.workdir, h, server, "client%d" % i, "-both", "-seconds", str(seconds),
                                    "-linger", "15")
                       for i, h in enumerate((a, b))]
            reports = [result(c, 60) for c in clients]
            for report in reports:
                print("delay/loss run:", json.dumps({k: v for k, v in report.items() if k != "streams"}),
                      file=sys.stderr)
                sent = report["sent_per_bot"]
                self.assertGreaterEqual(sent, seconds * 10 - 2, report)
                tcp = stream_from_other(report, "tcp")
                self.assertIsNotNone(tcp, report)
                # Every record, each once, in the order sent.
                self.assertEqual(tcp["received"], sent, report)
                self.assertEqual(tcp["out_of_order"], 0, report)
                self.assertEqual(tcp["first_missing"], sent, report)
                udp = stream_from_other(report, "udp")
                self.assertIsNotNone(udp, report)
                # About 4 % are lost on the way (2 % at each end); the stream
                # goes on to its end.
                self.assertGreaterEqual(udp["received"], 0.85 * sent, report)
                self.assertLess(udp["received"], sent + 1, report)
                self.assertGreaterEqual(udp["last"], sent - 4, report)
                # Client to client is two delayed links: about 100 ms.
                self.assertGreater(report["latency_udp"]["median_ms"], 70, report)


if __name__ == "__main__":
    unittest.main()
