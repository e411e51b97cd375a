"""The level editor through the real binary: a level built with mouse clicks
and keys, test-played with Tab, saved by name, checked by levelcheck, and
played after a restart with "-level", where the hero rolls over a switch
whose gate lets the monster out of its room."""

import os
import shutil
import subprocess
import time
import unittest

from replay_format import ReplayFile
from vorbix_e2e import Game

WIDTH, HEIGHT = 640, 480
SCENE = 2.5
BUILD_DIR = os.environ.get("VORBIX_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
LEVELCHECK = os.path.join(BUILD_DIR, "tools", "levelcheck", "levelcheck")

# The level, in level coordinates (the editor's map shows y downwards).
PLAYER = (-0.7, -2.2)                 # the monster seen through the gate's middle
MONSTER = (1.8, 1.8)                  # shut in a room whose door is the gate
ROOM_WALLS = [((1.0, 1.0), (1.0, 2.5)), ((1.6, 1.0), (2.5, 1.0))]
GATE = ((1.0, 1.0), (1.6, 1.0))
# Across the hero's way, soon after the start: the gate swings open for
# about two seconds, and the long roll after the switch gives it that time
# before the hero meets the monster at the gate.
SWITCH = ((-0.6, -1.4), (0.0, -1.8))
POST = (0.0, 1.8)
BALLS = [(-2.0, -2.0), (2.0, -2.0)]
HOLE = [(-2.0, 1.8), (-1.0, 1.8), (-1.0, 0.8), (-2.0, 0.8)]  # clockwise: a hole
ISLAND_CENTRE = (-1.5, 1.3)           # a circle inside it, floor again


def pixel(p):
    """The window pixel over a level point: the map is the left H x H square
    (the last row and column of pixels still give the arena's edge)."""
    return tuple(min(HEIGHT - 1, int(round((v + SCENE) / (2 * SCENE) * HEIGHT))) for v in p)


class Editor:
    def __init__(self, game, window):
        self.game = game
        self.window = window

    def move(self, p):
        x, y = pixel(p)
        self.game.xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.1)

    def click(self, p, button=1):
        self.move(p)
        self.game.xdotool("click", str(button))
        time.sleep(0.15)

    def segment(self, a, b, button=1):
        self.click(a, button)
        self.click(b, button)

    def keys(self, *keys):
        self.game.key(self.window, *keys, delay_ms=80)
        time.sleep(0.15)

    def next_mode(self, times=1):
        self.keys(*(["shift"] * times))


def build_level(ed):
    """Every element with the mouse and keys, mode after mode, from an empty arena."""
    ed.keys("r")                       # an empty arena; its one monster start is removed
    ed.move((-1.5, 0))
    # blocks: the room walls, a post, a secret wall undone again with Ctrl+Z
    for a, b in ROOM_WALLS:
        ed.segment(a, b)
    ed.click(POST, 2)
    ed.segment((-2.0, 0.0), (-1.0, 0.0), 3)
    ed.keys("ctrl+z")
    ed.next_mode()                     # entities
    ed.move((-1.5, 0))
    ed.keys("BackSpace")               # the default monster start
    ed.click(PLAYER, 3)
    ed.click(MONSTER, 2)
    for ball in BALLS:
        ed.click(ball, 1)
    ed.next_mode()                     # fences: a gate of trigger 0
    ed.segment(*GATE)
    ed.next_mode()                     # triggers: trigger 0, a switch held 10 s
    ed.segment(*SWITCH)
    ed.keys("space", *(["1"] * 16))
    ed.next_mode()                     # holes: a clockwise polygon, an island in it
    ed.click(HOLE[0], 3)
    for p in HOLE[1:]:
        ed.click(p, 1)
    ed.move(ISLAND_CENTRE)
    ed.keys("x", *(["v"] * 14))        # a circle of radius 0.3


@unittest.skipUnless(os.path.exists(LEVELCHECK), "levelcheck is not built")
class BuildSaveCheckAndPlay(unittest.TestCase):
    def test_a_level_built_in_the_editor_is_saved_checked_and_played(self):
        size = ["-size", str(WIDTH), str(HEIGHT)]
        with Game(size) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level ", 60), game.stderr())
            ed = Editor(game, window)
            ed.keys("Tab")                 # straight from the intro into the editor
            build_level(ed)

            # A test run and back: the countdown restarts the edited level.
            ed.keys("Tab")
            self.assertTrue(game.wait_for_output("Restarting level 'editor'\n", 10), game.stderr())
            ed.keys("Tab")
            time.sleep(0.5)

            ed.keys("s", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                    "b", "u", "i", "l", "t", "1", "Return")
            self.assertTrue(game.wait_for_output("Editor: Level saved as built1\n", 10), game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            path = os.path.join(game.workdir, "levels", "built1")
            with open(path) as f:
                text = f.read()
            workdir = game.workdir
            game.own_workdir = False

        try:
            for element in ('<sequence name="m_BlocksPos" size="2">', '<sequence name="m_PillarPos" size="1">',
                            '<sequence name="m_BlocksSecretPos" size="0">', '<sequence name="m_Fences" size="1">',
                            '<sequence name="m_BallsStart" size="2">', '<sequence name="m_MonstersStart" size="1">',
                            '<sequence name="m_Holes" size="2">', '<member name="m_PlayerStart">(-0.7,-2.2,0)'):
                self.assertIn(element, text)
            # The gate belongs to trigger 0, a switch held 10 s; the other
            # triggers (timers that would open a gate by themselves) have no line.
            self.assertIn("<element>(1,1,0) (1.6,1,0) 0 </element>", text)
            self.assertIn("<element>(-0.6,-1.4,0) (0,-1.8,0) 1 10000 5000 0 </element>", text)

            check = subprocess.run([LEVELCHECK, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            self.assertEqual(check.returncode, 0, check.stdout)
            self.assertIn("built1: ok", check.stdout)

            self.play(workdir)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)

    def play(self, workdir):
        with Game(["-size", str(WIDTH), str(HEIGHT), "-level", "built1"], workdir=workdir) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertTrue(game.wait_for_output("Restarting level 'built1'\n", 60), game.stderr())
            time.sleep(14.5)                # the intro lasts 12 s from start-up
            game.key(window, "space")       # title -> countdown
            self.assertTrue(game.wait_for_output("Recorder: start recording !\n", 20), game.stderr())
            # The view looks at the monster through the middle of the gate: Up
            # rolls the hero over the switch and on to the gate, where the
            # monster meets it. Held until the monster has caught the hero, so
            # that a slow machine (fewer frames, less game time per second)
            # only takes longer.
            game.key_down(window, "Up")
            caught = game.wait_for_output("Dead flash !!\n", 40)
            game.key_up(window, "Up")
            self.assertTrue(caught, game.stderr())
            self.assertTrue(game.wait_for_output("Recorder: memory used ", 10), game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            with open(os.path.join(workdir, "replay.vorbix"), "rb") as f:
                replay = ReplayFile(f.read())

        self.assertEqual(replay.level, "built1")
        switch = [s["triggers"][0] for s in replay.snapshots]
        self.assertFalse(switch[0], "the switch is off before the hero reaches it")
        self.assertIn(True, switch, "the hero turned the switch on")
        opened = switch.index(True)
        # Until the switch turned on, the closed gate (y = 1) held the monster
        # (radius 0.2) in its room; then the gate let it through into the
        # doorway and beyond, or let the hero into the room.
        RADIUS = 0.2
        held = lambda p: p[0] > 1.0 and p[1] >= 1.0 + RADIUS - 0.01
        in_room = lambda p: p[0] > 1.0 and p[1] > 1.0
        self.assertTrue(all(held(s["monsters"][0]["pos"]) for s in replay.snapshots[:opened]))
        opened_at = replay.snapshots[opened]["time"]
        # Through: nearer the gate's line than the closed gate ever let it
        # (on a loaded machine the hero may meet it right at the line).
        monster_through = any(not held(s["monsters"][0]["pos"]) for s in replay.snapshots[opened:])
        hero_in = [h for h in replay.heroes if in_room(h["entity"]["pos"])]
        self.assertTrue(monster_through or hero_in, [s["monsters"][0]["pos"] for s in replay.snapshots[opened:]])
        self.assertTrue(all(h["time"] >= opened_at for h in hero_in), "the hero was in the room before the gate opened")


if __name__ == "__main__":
    unittest.main()
