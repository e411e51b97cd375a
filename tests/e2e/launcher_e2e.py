"""Driving the real launcher dialog through its accessibility tree.

The test process runs inside a private D-Bus session (dbus-run-session, with
a configuration whose socket is a file, so that launchers inside network
namespaces reach it too) with its own AT-SPI bus (at-spi-bus-launcher).
Every launcher gets its own Xvfb display; all of them register on that one
AT-SPI bus, so one test can press buttons in several launchers.

Use session_main() at the top of a test module: it re-runs the module under
Debian's python3 (the one that has pyatspi) inside such a session."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from vorbix_e2e import GAME_DIR, Display

LAUNCHER = os.path.join(GAME_DIR, "launcher")
SYSTEM_PYTHON = "/usr/bin/python3"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SESSION_FLAG = "VORBIX_LAUNCHER_SESSION"

SESSION_CONF = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <standard_session_servicedirs />
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def session_main(module_name, script=None):
    """Re-executes this test module (or `script`) inside a private session
    bus with an AT-SPI bus, unless already there."""
    if os.environ.get(SESSION_FLAG) == "1":
        return
    for tool in (SYSTEM_PYTHON, BUS_LAUNCHER, shutil.which("dbus-run-session") or "/nonexistent"):
        if not os.path.exists(tool):
            raise RuntimeError("%s is missing (tools/install_deps.sh installs it)" % tool)
    bus_dir = tempfile.mkdtemp(prefix="launcher-bus-")
    conf = os.path.join(bus_dir, "session.conf")
    with open(conf, "w") as f:
        f.write(SESSION_CONF % bus_dir)
    env = dict(os.environ)
    env[SESSION_FLAG] = "1"
    env["VORBIX_LAUNCHER_BUS_DIR"] = bus_dir
    env.pop("DISPLAY", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    env.pop("NO_AT_BRIDGE", None)
    env["GTK_A11Y"] = "atspi"
    names = [a for a in sys.argv[1:] if a.startswith(module_name)] or [module_name]
    command = [SYSTEM_PYTHON, script] if script else [SYSTEM_PYTHON, "-m", "unittest", "-v"] + names
    os.execvpe("dbus-run-session", ["dbus-run-session", "--config-file", conf, "--"] + command, env)


_bus = {}


def start_accessibility_bus():
    """Starts the AT-SPI bus once per session and returns its address."""
    if "address" in _bus:
        return _bus["address"]
    proc = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _bus["proc"] = proc
    deadline = time.time() + 20
    while time.time() < deadline:
        r = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if r.returncode == 0 and r.stdout.strip():
            _bus["address"] = r.stdout.strip()
            os.environ["AT_SPI_BUS_ADDRESS"] = _bus["address"]
            return _bus["address"]
        time.sleep(0.2)
    raise RuntimeError("the AT-SPI bus did not start")


def pyatspi():
    start_accessibility_bus()
    import pyatspi as module
    return module


def wait_until(check, timeout=20, step=0.1, what="condition"):
    deadline = time.time() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.time() > deadline:
            raise AssertionError("timed out waiting for %s" % what)
        time.sleep(step)


def make_workdir(levels=("alpha", "beta"), replays=("replay.vorbix",), levels_folder=True):
    """A working directory with the game's data folders linked in."""
    d = tempfile.mkdtemp(prefix="launcher-e2e-")
    for sub in ("texs", "sounds"):
        if os.path.isdir(os.path.join(GAME_DIR, sub)):
            os.symlink(os.path.join(GAME_DIR, sub), os.path.join(d, sub))
    if levels_folder:
        os.makedirs(os.path.join(d, "levels"))
        src = os.path.join(GAME_DIR, "levels")
        for name in levels:
            shipped = os.path.join(src, name)
            if os.path.isfile(shipped):
                shutil.copy(shipped, os.path.join(d, "levels", name))
            else:
                with open(os.path.join(d, "levels", name), "w") as f:
                    f.write("<level/>\n")
    for name in replays:
        with open(os.path.join(d, name), "wb") as f:
            f.write(b"not a replay")
    return d


def games_in(workdir):
    """(pid, argv) of every vorbix process whose working directory is `workdir`."""
    found = []
    real = os.path.realpath(workdir)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.basename(os.readlink("/proc/%s/exe" % entry)) != "vorbix":
                continue
            if os.path.realpath(os.readlink("/proc/%s/cwd" % entry)) != real:
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                argv = [a.decode("utf-8", "replace") for a in f.read().split(b"\0")[:-1]]
            with open("/proc/%s/stat" % entry) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
        except OSError:
            continue
        found.append((int(entry), argv))
    return found


class Launcher:
    """The real launcher on its own display, optionally inside a test host."""

    def __init__(self, workdir, host=None, program=LAUNCHER, env=None):
        self.atspi = pyatspi()
        self.workdir = workdir
        self.display = Display()
        self.out_path = os.path.join(workdir, "launcher-%d.out" % self.display.number)
        self.out = open(self.out_path, "wb")
        full_env = dict(os.environ)
        # Inside a network namespace only the display's file socket is
        # reachable (abstract sockets belong to a namespace).
        full_env.update({"DISPLAY": "unix:%d" % self.display.number, "ALSOFT_DRIVERS": "null",
                         "VORBIX_MESSAGE_BOX_TIMEOUT_MS": "20000", "GDK_BACKEND": "x11"})
        full_env.update(env or {})
        args = [program]
        popen = host.popen if host else subprocess.Popen
        self.proc = popen(args, cwd=workdir, env=full_env, stdout=self.out, stderr=subprocess.STDOUT)
        self.app = None

    # --- the tree ---
    def application(self, timeout=30):
        if self.app is not None:
            return self.app

        def find():
            desktop = self.atspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == self.proc.pid:
                        return app
                except Exception:
                    continue
            if self.proc.poll() is not None:
                raise AssertionError("launcher ended with %s: %s" % (self.proc.returncode, self.output()))
            return None
        self.app = wait_until(find, timeout, what="the launcher on the accessibility bus")
        return self.app

    def output(self):
        if not self.out.closed:
            self.out.flush()
        with open(self.out_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def windows(self):
        app = self.application()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def main_window(self, timeout=30):
        return wait_until(lambda: next((w for w in self.windows() if w.name == "Vorbix launcher v1.0"
                                        and w.getState().contains(self.atspi.STATE_SHOWING)), None),
                          timeout, what="the launcher's window")

    def find(self, name, role=None, root=None, timeout=10):
        def search():
            return self._search(root or self.main_window(), name, role)
        return wait_until(search, timeout, what="control %r" % name)

    def _search(self, acc, name, role):
        try:
            if acc.name == name and (role is None or acc.getRoleName() == role):
                return acc
            for i in range(acc.childCount):
                r = self._search(acc.getChildAtIndex(i), name, role)
                if r is not None:
                    return r
        except Exception:
            return None
        return None

    def state(self, acc, state):
        return acc.getState().contains(state)

    def enabled(self, name, role=None):
        return self.state(self.find(name, role), self.atspi.STATE_SENSITIVE)

    def checked(self, name, role=None):
        return self.state(self.find(name, role), self.atspi.STATE_CHECKED)

    # --- acting ---
    def press(self, name, role="push button"):
        self.find(name, role).queryAction().doAction(0)

    def click(self, name, role):
        self.find(name, role).queryAction().doAction(0)

    def set_text(self, name, text):
        self.find(name, "text").queryEditableText().setTextContents(text)

    def text_of(self, name, role=None):
        acc = self.find(name, role)
        t = acc.queryText()
        return t.getText(0, t.characterCount)

    def lines(self, table):
        acc = self.find(table, "table")
        return [acc.getChildAtIndex(i).name for i in range(acc.childCount)
                if acc.getChildAtIndex(i).getRoleName() == "table cell"]

    def select(self, table, line):
        acc = self.find(table, "table")
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child.getRoleName() == "table cell" and child.name == line:
                if not acc.querySelection().selectChild(i):
                    raise AssertionError("could not select %r" % line)
                return
        raise AssertionError("%r not in %s: %s" % (line, table, self.lines(table)))

    def message_box(self, caption, timeout=20):
        """Waits for the message box with this caption; returns its texts and
        closes it with OK."""
        def find():
            for w in self.windows():
                if w.name == caption and w.getRoleName() in ("alert", "dialog") and \
                        w.getState().contains(self.atspi.STATE_SHOWING):
                    return w
            return None
        box = wait_until(find, timeout, what="message box %r" % caption)
        texts = []
        self._labels(box, texts)
        self.find("OK", "push button", root=box).queryAction().doAction(0)
        wait_until(lambda: find() is None, 10, what="message box %r to close" % caption)
        return texts

    def boxes(self):
        return [w.name for w in self.windows() if w.getRoleName() in ("alert", "dialog")
                and w.getState().contains(self.atspi.STATE_SHOWING)]

    def _labels(self, acc, out):
        if acc.getRoleName() == "label" and acc.name:
            out.append(acc.name)
        for i in range(acc.childCount):
            self._labels(acc.getChildAtIndex(i), out)

    # Lines of the launcher's output that are faults whatever the test did.
    FAULTS = ("-CRITICAL", "Gtk-WARNING", "AddressSanitizer", "runtime error:")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self.out.close()
        self.display.close()
        faults = [line for line in self.output().splitlines() if any(f in line for f in self.FAULTS)]
        if faults:
            raise AssertionError("the launcher reported faults:\n" + "\n".join(faults))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def end_games(workdir):
    for pid, _ in games_in(workdir):
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
