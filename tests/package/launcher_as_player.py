"""Run as the package test's player (not root): the installed launcher, on a
display and an accessibility bus of the player's own, starts the installed
game with "Play !" and a replay of the player's folder. Prints "launched /usr/games/vorbix" and ends with 0 when
the game it started is the installed one; the game is quit with Escape."""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
os.environ["VORBIX_GAME_DIR"] = "/usr/games"

from launcher_e2e import Launcher, games_in, session_main, wait_until  # noqa: E402

INSTALLED_GAME = "/usr/games/vorbix"
INSTALLED_LAUNCHER = "/usr/games/vorbix-launcher"


def main():
    home = os.environ["HOME"]
    with Launcher(home, program=INSTALLED_LAUNCHER) as launcher:
        launcher.main_window(timeout=60)
        lines = launcher.lines("Levels")
        if "level0" not in lines:
            print("the launcher lists no shipped level: %s" % lines)
            return 1
        if "mine" not in lines:
            print("the launcher lists not the player's level: %s" % lines)
            return 1
        # The replays are those of the player's folder, handed over by path.
        replays = launcher.lines("Replays")
        if replays != ["replay.vorbix"]:
            print("the launcher lists not the player's replays: %s" % replays)
            return 1
        launcher.select("Replays", "replay.vorbix")
        launcher.press("Watch replay !")
        pid, argv = wait_until(lambda: games_in(home), 30, what="the replay the launcher started")[0]
        own_replay = os.path.join(home, ".local", "share", "vorbix", "replay.vorbix")
        if argv[1:3] != ["-play", own_replay]:
            print("the replay was started as %s" % argv)
            return 1
        os.kill(pid, signal.SIGKILL)
        wait_until(lambda: launcher.enabled("Join !", "push button"), 30, what="the launcher after the replay")
        launcher.press("Play !")
        found = wait_until(lambda: games_in(home), 30, what="the game the launcher started")
        pid = found[0][0]
        program = os.readlink("/proc/%d/exe" % pid)
        env = dict(os.environ, DISPLAY=launcher.display.name)
        window = wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^Vorbix$"], env=env,
                                                   stdout=subprocess.PIPE, text=True).stdout.split(),
                            60, what="the game's window")[0]
        time.sleep(1)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env)
        subprocess.run(["xdotool", "key", "Escape"], env=env)
        wait_until(lambda: not games_in(home), 30, what="the game to end")
        print("launched %s" % program)
        return 0 if program == INSTALLED_GAME else 1


if __name__ == "__main__":
    session_main("launcher_as_player", script=os.path.abspath(__file__))
    sys.exit(main())
