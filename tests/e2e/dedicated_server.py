"""The dedicated server as a test starts it: `vorbix -dedicated` on a test
host, with no DISPLAY (nor XAUTHORITY, WAYLAND_DISPLAY) in its environment,
in a folder of its own that holds its levels and nothing else (no textures,
no sounds). What it prints on standard error (the game's diagnostics, the
same as a playing host's) is read by wait/count/log, its account of the
game on standard output by wait_event/count_event.

    server = start_dedicated(host, {"pen": text}, ["-level", "pen"])
"""

import os
import shutil
import subprocess
import tempfile
import time

from vorbix_e2e import BINARY


def start_dedicated(host, levels, args=(), preload=None):
    """`levels`: name -> level file text; `preload`: a library to preload
    (the sanitizer runtime is then told not to insist on coming first)."""
    workdir = tempfile.mkdtemp(prefix="vorbix-dedicated-")
    os.makedirs(os.path.join(workdir, "levels"))
    for name, text in levels.items():
        with open(os.path.join(workdir, "levels", name), "w") as f:
            f.write(text)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY")}
    if preload:
        env["LD_PRELOAD"] = preload
        env["ASAN_OPTIONS"] = "detect_leaks=0:verify_asan_link_order=0"
    out = open(os.path.join(workdir, "stdout.txt"), "wb")
    err = open(os.path.join(workdir, "stderr.txt"), "wb")
    proc = host.popen([BINARY, "-dedicated"] + list(args), cwd=workdir, env=env,
                      stdin=subprocess.DEVNULL, stdout=out, stderr=err)
    return DedicatedServer(proc, workdir, out, err)


class DedicatedServer:
    def __init__(self, proc, workdir, out, err):
        self.proc, self.workdir, self._out, self._err = proc, workdir, out, err
        self.name = "server"

    def _read(self, name):
        with open(os.path.join(self.workdir, name), "rb") as f:
            return f.read().decode("latin-1")

    def stdout(self):
        return self._read("stdout.txt")

    def stderr(self):
        return self._read("stderr.txt")

    def log(self):
        return self.stderr() + "\n--- standard output ---\n" + self.stdout()

    def count(self, text):
        return self.stderr().count(text)

    def count_event(self, text):
        return self.stdout().count(text)

    def _wait(self, counter, text, timeout, count):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if counter(text) >= count:
                return True
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        return counter(text) >= count

    def wait(self, text, timeout=30, count=1):
        return self._wait(self.count, text, timeout, count)

    def wait_event(self, text, timeout=30, count=1):
        return self._wait(self.count_event, text, timeout, count)

    def alive(self):
        return self.proc.poll() is None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
        self._out.close()
        self._err.close()
        shutil.rmtree(self.workdir, ignore_errors=True)
