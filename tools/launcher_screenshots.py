"""Makes the launcher pictures of the README (docs/launcher*.png): the real
dialog on its own display, put into each state through its accessibility
tree and photographed with ImageMagick's `import`. Needs root (the hosted
game and the search run on two test hosts).

    VORBIX_GAME_DIR=build/game python3 tools/launcher_screenshots.py
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))

import launcher_e2e  # noqa: E402

if __name__ == "__main__":
    launcher_e2e.session_main("launcher_screenshots", os.path.abspath(__file__))

from launcher_e2e import Launcher, end_games, games_in, make_workdir, wait_until  # noqa: E402
from testnet import TestNet  # noqa: E402

DOCS = os.path.join(HERE, "..", "docs")


def photograph(launcher, name):
    env = dict(os.environ, DISPLAY=launcher.display.name)
    window = wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^Vorbix launcher v1.0$"], env=env,
                                               stdout=subprocess.PIPE, text=True).stdout.split(), 10)[0]
    # A game started by the launcher may cover it on the same display.
    subprocess.run(["xdotool", "windowraise", window], env=env, check=True)
    time.sleep(0.5)
    subprocess.run(["import", "-window", window, os.path.join(DOCS, name)], env=env, check=True)


def main():
    with TestNet(2) as net:
        server_dir = make_workdir(levels=("arena", "bevels", "gates"), replays=("replay.vorbix", "best.vorbix"))
        client_dir = make_workdir(levels=("arena", "bevels", "gates"), replays=("replay.vorbix",))
        client = Launcher(client_dir, host=net.hosts[1])
        server = Launcher(server_dir, host=net.hosts[0], env={"VORBIX_MESSAGE_BOX_TIMEOUT_MS": "60000"})
        try:
            client.main_window()
            server.main_window()
            client.click("Use level", "check box")
            client.select("Levels", "bevels")
            photograph(client, "launcher.png")
            server.set_text("Server name", "Friday arena")
            server.press("Host...")
            wait_until(lambda: games_in(server_dir), 30)
            client.press("Search")
            wait_until(lambda: client.lines("Detected hosts:")[0].startswith(net.hosts[0].addr), 15)
            client.select("Detected hosts:", client.lines("Detected hosts:")[0])
            photograph(client, "launcher_hosts.png")
            photograph(server, "launcher_hosting.png")
        finally:
            end_games(server_dir)
            end_games(client_dir)
            client.close()
            server.close()


if __name__ == "__main__":
    main()
