"""What the real binary writes to "vorbix.save" when its window is closed and
when it is started with "-reset"."""

import ctypes
import os
import subprocess
import time
import unittest

from levels import level, save_file
from vorbix_e2e import Game

QUIET = level(player=(0, 0), monsters=[(-2, 0)], balls=[(2, 2)])


def close_window(display, window):
    """Asks the window to close the way a window manager does: a
    WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent to the client
    that owns the window (Xvfb runs no window manager of its own)."""

    class XClientMessageEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display %s" % display)
    try:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0  # CurrentTime
        if not x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


def read_save(game):
    path = os.path.join(game.workdir, "vorbix.save")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


class WindowClosed(unittest.TestCase):
    def test_closing_the_window_saves_the_progress_and_exits_zero(self):
        files = {"vorbix.save": save_file(["quiet"], current=0, player="Ann")}
        with Game([], levels={"quiet": QUIET}, files=files) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'quiet'\n", 60), game.stderr())
            os.remove(os.path.join(game.workdir, "vorbix.save"))
            close_window(game.display.name, window)
            try:
                code = game.wait_exit(30)
            except subprocess.TimeoutExpired:
                self.fail("the game went on after its window was closed\n" + game.stderr())
            self.assertEqual(code, 0, game.stderr())
            save = read_save(game)
            self.assertIsNotNone(save, "no save file written at the close\n" + game.stderr())
            self.assertIn('<member name="m_PlayerName">Ann</member>', save)
            self.assertIn("<element>quiet</element>", save)


class ResetOption(unittest.TestCase):
    def test_reset_writes_the_default_progression_at_start(self):
        files = {"vorbix.save": save_file(["quiet", "other"], current=1, player="Bob",
                                          infos=["3 1 2 0 40000 quiet"])}
        with Game(["-reset"], levels={"quiet": QUIET, "other": QUIET}, files=files) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            # The level of the old progress is loaded first; the reset follows.
            self.assertTrue(game.wait_for_output("Restarting level 'other'\n", 60), game.stderr())
            deadline = time.time() + 20
            save = read_save(game)
            while time.time() < deadline and "level14" not in (save or ""):
                time.sleep(0.2)
                save = read_save(game)
            # Written by the reset itself: the game is still running.
            self.assertIsNone(game.proc.poll(), game.stderr())
            self.assertIn('<sequence name="m_LevelInfos" size="0">', save)
            self.assertIn('<sequence name="m_LevelFiles" size="15">\n' +
                          "".join("      <element>level%d</element>\n" % i for i in range(15)) +
                          "    </sequence>", save)
            self.assertIn('<member name="m_iCurrentLevel">0</member>', save)
            self.assertIn('<member name="m_PlayerName">Player</member>', save)
            self.assertNotIn("quiet", save)


if __name__ == "__main__":
    unittest.main()
