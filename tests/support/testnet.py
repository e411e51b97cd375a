"""A small network of test hosts for one test.

Every host is a network namespace with its own loopback and one address on a
shared bridge; the bridge lives in a namespace of its own (the "switch"), so
the machine's own namespace never routes to a test host. Everything is removed
by close(), also when the test fails (use it as a context manager).

Faults between hosts:
  - loss(host, percent) and partition(a, b): nftables rules inside a host;
  - delay(host, ms, jitter_ms): the host's link goes through vde_switch and
    wirefilter on two tap devices in the switch namespace (the kernel here has
    no netem), which delays both directions of that host's link.

Addresses come from 198.18.0.0/15, the range set aside for network tests; no
test sends anything outside its own test hosts.

Needs root. Without it, TestNet() raises TestNetUnavailable with a clear
message: tests call require_root() and fail, never pass silently.
"""

import os
import shutil
import subprocess
import tempfile
import time

_counter = [0]


class TestNetUnavailable(RuntimeError):
    pass


def require_root():
    if os.geteuid() != 0:
        raise TestNetUnavailable(
            "this test builds network namespaces and must run as root (CI does)")
    for tool in ("ip", "nft"):
        if shutil.which(tool) is None:
            raise TestNetUnavailable("%s is missing (tools/install_deps.sh installs it)" % tool)


def _run(*args, check=True):
    r = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if check and r.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args), r.stderr.strip()))
    return r


class Host:
    def __init__(self, net, index):
        self.net = net
        self.index = index
        self.ns = "%sh%d" % (net.prefix, index)
        self.addr = "198.18.%d.%d" % (net.subnet, 10 + index)
        self.veth = "%sv%d" % (net.prefix, index)      # inside the host: renamed eth0
        self.port = "%sp%d" % (net.prefix, index)      # its peer on the switch

    def cmd(self, args):
        """The argument list that runs `args` inside this host."""
        return ["ip", "netns", "exec", self.ns] + list(args)

    def run(self, args, **kw):
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        kw.setdefault("text", True)
        return subprocess.run(self.cmd(args), **kw)

    def popen(self, args, **kw):
        p = subprocess.Popen(self.cmd(args), **kw)
        self.net._procs.append(p)
        return p

    def nft(self, script):
        r = subprocess.run(self.cmd(["nft", "-f", "-"]), input=script, text=True,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise RuntimeError("nft in %s failed: %s" % (self.ns, r.stderr.strip()))


class TestNet:
    def __init__(self, hosts=2):
        require_root()
        _counter[0] += 1
        # Short, unique names: interface names have at most 15 characters.
        tag = "%x%x" % (os.getpid() % 0xfff, _counter[0] % 0xf)
        self.prefix = "vx%s" % tag
        self.subnet = (os.getpid() * 16 + _counter[0]) % 250 + 1
        self.switch = "%ssw" % self.prefix
        self.bridge = "br0"
        self.hosts = []
        self._procs = []
        self._dirs = []
        try:
            _run("ip", "netns", "add", self.switch)
            self._sw("ip", "link", "set", "lo", "up")
            self._sw("ip", "link", "add", self.bridge, "type", "bridge")
            self._sw("ip", "link", "set", self.bridge, "up")
            for i in range(hosts):
                self._add_host(i)
        except Exception:
            self.close()
            raise

    def _sw(self, *args):
        return _run("ip", "netns", "exec", self.switch, *args)

    def _add_host(self, i):
        h = Host(self, i)
        _run("ip", "netns", "add", h.ns)
        self.hosts.append(h)
        _run("ip", "link", "add", h.veth, "netns", h.ns, "type", "veth",
             "peer", "name", h.port, "netns", self.switch)
        inside = ["ip", "netns", "exec", h.ns]
        _run(*inside, "ip", "link", "set", "lo", "up")
        _run(*inside, "ip", "link", "set", h.veth, "name", "eth0")
        _run(*inside, "ip", "addr", "add", h.addr + "/24",
             "brd", "198.18.%d.255" % self.subnet, "dev", "eth0")
        _run(*inside, "ip", "link", "set", "eth0", "up")
        self._sw("ip", "link", "set", h.port, "master", self.bridge)
        self._sw("ip", "link", "set", h.port, "up")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def broadcast(self):
        return "198.18.%d.255" % self.subnet

    # Faults -----------------------------------------------------------------

    def loss(self, host, percent):
        """Drops `percent` % of the packets that `host` receives."""
        host.nft("""
table inet testnet_loss {
  chain input { type filter hook input priority 0; policy accept;
    iifname "eth0" numgen random mod 100 < %d drop
  }
}
""" % percent)

    def partition(self, a, b):
        """Cuts every packet between hosts a and b (both ways)."""
        for me, other in ((a, b), (b, a)):
            me.nft("""
table inet testnet_cut_%d {
  chain input { type filter hook input priority 0; policy accept;
    ip saddr %s drop
  }
  chain output { type filter hook output priority 0; policy accept;
    ip daddr %s drop
  }
}
""" % (other.index, other.addr, other.addr))

    def heal(self, a, b):
        for me, other in ((a, b), (b, a)):
            me.run(["nft", "delete", "table", "inet", "testnet_cut_%d" % other.index])

    def delay(self, host, ms, jitter_ms=0):
        """Delays both directions of `host`'s link by ms (± jitter_ms)."""
        if shutil.which("vde_switch") is None or shutil.which("wirefilter") is None:
            raise TestNetUnavailable("vde_switch and wirefilter are missing (vde2)")
        n = host.index
        side = "%sb%d" % (self.prefix, n)
        tap_a = "%sa%d" % (self.prefix, n)
        tap_b = "%st%d" % (self.prefix, n)
        d = tempfile.mkdtemp(prefix="testnet-vde-")
        self._dirs.append(d)
        self._sw("ip", "link", "add", side, "type", "bridge")
        self._sw("ip", "link", "set", side, "up")
        self._sw("ip", "link", "set", host.port, "nomaster")
        self._sw("ip", "link", "set", host.port, "master", side)
        for tap, master in ((tap_a, side), (tap_b, self.bridge)):
            self._sw("ip", "tuntap", "add", "dev", tap, "mode", "tap")
            self._sw("ip", "link", "set", tap, "master", master)
            self._sw("ip", "link", "set", tap, "up")
        sock = os.path.join(d, "sw")
        log = open(os.path.join(d, "log"), "w")
        subprocess.run(["ip", "netns", "exec", self.switch, "vde_switch", "--daemon", "--hub",
                        "--tap", tap_a, "--sock", sock, "--pidfile", os.path.join(d, "pid")],
                       stdin=subprocess.DEVNULL, stdout=log, stderr=log, check=True)
        spec = "%d+%d" % (ms, jitter_ms) if jitter_ms else "%d" % ms
        # setsid: wirefilter reads its console from stdin; `sleep infinity`
        # keeps that open without a terminal.
        subprocess.run(["ip", "netns", "exec", self.switch, "setsid", "-f", "sh", "-c",
                        "echo $$ > %s/wf.pid; exec sh -c 'sleep infinity | wirefilter -v %s:tap://%s -d %s'"
                        % (d, sock, tap_b, spec)],
                       stdin=subprocess.DEVNULL, stdout=log, stderr=log, check=True)
        time.sleep(0.5)

    # Teardown ---------------------------------------------------------------

    def close(self):
        for p in self._procs:
            if p.poll() is None:
                p.kill()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
        self._procs = []
        # Every process still inside one of our namespaces (vde, wirefilter,
        # grandchildren of the test) ends with it.
        names = [h.ns for h in self.hosts] + [self.switch]
        for ns in names:
            r = _run("ip", "netns", "pids", ns, check=False)
            for pid in r.stdout.split():
                try:
                    os.kill(int(pid), 9)
                except (ProcessLookupError, ValueError):
                    pass
        for ns in names:
            _run("ip", "netns", "del", ns, check=False)
        for d in self._dirs:
            shutil.rmtree(d, ignore_errors=True)
        self._dirs = []
        self.hosts = []
