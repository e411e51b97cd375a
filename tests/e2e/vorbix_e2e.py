"""Starting the real game under its own Xvfb display, finding its window and
sending it real key events with xdotool.

Each test gets its own display (keyboard focus is per display, so tests can
run in parallel) and its own working directory holding links to the game's
data folders."""

import os
import shutil
import subprocess
import tempfile
import time

GAME_DIR = os.environ.get("VORBIX_GAME_DIR", os.path.join(os.path.dirname(__file__), "../../build/game"))
BINARY = os.path.join(GAME_DIR, "vorbix")


def _display_range():
    """VORBIX_E2E_DISPLAYS=FIRST-LAST keeps a run on display numbers of its own
    (runs side by side on one machine); else :200 to :399."""
    word = os.environ.get("VORBIX_E2E_DISPLAYS", "")
    first, _, last = word.partition("-")
    if first.isdigit() and last.isdigit() and int(first) <= int(last):
        return range(int(first), int(last) + 1)
    return range(200, 400)


def _free_display():
    for n in _display_range():
        if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
            try:
                fd = os.open("/tmp/.vorbix-e2e-%d" % n, os.O_CREAT | os.O_EXCL)
                os.close(fd)
                return n
            except FileExistsError:
                continue
    raise RuntimeError("no free display")


class Display:
    """An Xvfb server of its own."""

    def __init__(self, depth=24):
        self.number = _free_display()
        self.name = ":%d" % self.number
        self.proc = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", "1280x1024x%d" % depth, "-noreset", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            if subprocess.run(["xdpyinfo", "-display", self.name], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("Xvfb %s did not start" % self.name)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        for path in ("/tmp/.vorbix-e2e-%d" % self.number,):
            try:
                os.unlink(path)
            except OSError:
                pass


class Game:
    """The real vorbix binary in a fresh working directory."""

    def __init__(self, args=(), depth=24, workdir=None, levels=None, env=None, files=None, game_data=True,
                 stderr_dir=None, prefix=()):
        """prefix: a command the game runs under (a test host's namespace)."""
        self.display = Display(depth)
        self.own_workdir = workdir is None
        self.workdir = workdir or tempfile.mkdtemp(prefix="vorbix-e2e-")
        for d in ("texs", "sounds") if game_data else ():
            target = os.path.join(self.workdir, d)
            if not os.path.exists(target) and os.path.isdir(os.path.join(GAME_DIR, d)):
                os.symlink(os.path.join(GAME_DIR, d), target)
        levels_dir = os.path.join(self.workdir, "levels")
        if game_data and not os.path.exists(levels_dir):
            os.makedirs(levels_dir)
            src = os.path.join(GAME_DIR, "levels")
            if os.path.isdir(src):
                for f in os.listdir(src):
                    shutil.copy(os.path.join(src, f), levels_dir)
        for name, text in (levels or {}).items():
            os.makedirs(levels_dir, exist_ok=True)
            with open(os.path.join(levels_dir, name), "w") as out:
                out.write(text)
        for name, text in (files or {}).items():
            with open(os.path.join(self.workdir, name), "w") as out:
                out.write(text)
        # stderr_dir: a folder for the game's standard error other than its
        # working directory (one that cannot be written, for instance).
        self.stderr_path = os.path.join(stderr_dir or self.workdir, "stderr.txt")
        full_env = dict(os.environ)
        full_env.update({"DISPLAY": self.display.name, "ALSOFT_DRIVERS": "null",
                         "VORBIX_MESSAGE_BOX_TIMEOUT_MS": "20000"})
        full_env.update(env or {})
        self.env = full_env
        self.stderr_file = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen(list(prefix) + [BINARY] + list(args), cwd=self.workdir, env=full_env,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr_file)

    # --- observing ---
    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("latin-1")

    def wait_for_output(self, text, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.stderr():
                return True
            if self.proc.poll() is not None:
                return text in self.stderr()
            time.sleep(0.1)
        return False

    def wait_exit(self, timeout=30):
        return self.proc.wait(timeout)

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), r.stderr))
        return r.stdout.strip()

    def find_window(self, name="Vorbix", timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.xdotool("search", "--name", "^%s$" % name, check=False)
            if out:
                return out.split()[0]
            if self.proc.poll() is not None:
                return None
            time.sleep(0.2)
        return None

    def window_size(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in out.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    # --- acting ---
    def key(self, window, *keys, delay_ms=60):
        """Presses each key (an X keysym name, e.g. space, Escape, Left) in turn."""
        self.xdotool("windowfocus", "--sync", window, check=False)
        for k in keys:
            self.xdotool("key", "--delay", str(delay_ms), k)

    def key_down(self, window, key):
        self.xdotool("windowfocus", "--sync", window, check=False)
        self.xdotool("keydown", key)

    def key_up(self, window, key):
        self.xdotool("keyup", key)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self.stderr_file.close()
        self.display.close()
        if self.own_workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
