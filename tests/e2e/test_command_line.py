"""The command line and the start-up failures of the real binary."""

import unittest

from vorbix_e2e import Game

TCP_BANNER = ("\n\n=============================================\n"
              "        TCP mode only - UDP disabled\n"
              "This may result in slow update of player data\n"
              "=============================================\n\n")


class FailingCommandLines(unittest.TestCase):
    # (arguments, expected message on standard error)
    CASES = [
        (["-size", "640"], "-size <w> <h>\nInvalid command line parameter '640'\n"),
        (["-level"], "-level <level file name>\n"),
        (["-play"], "-play <record file name>\n"),
        (["-SIZE", "640", "480"], "Invalid command line parameter '-SIZE'\n"),
        (["-Full"], "Invalid command line parameter '-Full'\n"),
        (["bogus"], "Invalid command line parameter 'bogus'\n"),
        (["-full", "-tcp", "-nope"], "fullscreen enabled\n" + TCP_BANNER + "Invalid command line parameter '-nope'\n"),
        (["-client", "host", "notaport"], "-client <hostname> <port>\n"),
        (["-size", "0", "480"], "Invalid size '0 480' (1 to 16384 pixels a side)\n"),
        (["-size", "640", "99999999999"], "Invalid size '640 99999999999' (1 to 16384 pixels a side)\n"),
        (["-size", "640x", "480"], "Invalid size '640x 480' (1 to 16384 pixels a side)\n"),
        (["-dedicated", "-client", "host", "6334"],
         "-dedicated serves a network game with no player: it cannot be combined with -client\n"),
        (["-dedicated", "-play", "replay.vorbix"],
         "-dedicated serves a network game with no player: it cannot be combined with -play\n"),
        (["-dedicated", "-nope"], "Invalid command line parameter '-nope'\n"),
        (["-dedicated", "-level", "../level0"], "Unable to load level ../level0 !"),
        (["-dedicated", "-level", "nosuchlevel"], "Unable to load level nosuchlevel !"),
    ]

    def test_each_bad_command_line_exits_minus_one_with_its_message(self):
        for args, message in self.CASES:
            with self.subTest(args=args):
                with Game(args) as game:
                    code = game.wait_exit(60)
                    self.assertEqual(code, 255, game.stderr())
                    self.assertIn(message, game.stderr())
                    self.assertIsNone(game.find_window(timeout=0.5))


class StartingCommandLines(unittest.TestCase):
    def run_and_quit(self, args, size):
        with Game(args) as game:
            window = game.find_window(timeout=60)
            self.assertIsNotNone(window, game.stderr())
            self.assertEqual(game.window_size(window), size)
            self.assertTrue(game.wait_for_output("Restarting level", 60), game.stderr())
            game.key(window, "Escape")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            return game.stderr()

    def test_default_window_and_escape(self):
        err = self.run_and_quit([], (1024, 768))
        self.assertIn("------------------------\n      ---------- v1.1.00\n", err)
        # No save file: no progression, so the built-in level is played.
        self.assertIn("PERSIST_TRY_LOAD: No data.\n", err)
        self.assertIn("Restarting level 'empty'\n", err)

    def test_size_option(self):
        err = self.run_and_quit(["-size", "640", "480"], (640, 480))
        self.assertIn("mode set to 640x480\n", err)

    def test_size_without_arguments_goes_on_at_default_size(self):
        err = self.run_and_quit(["-size"], (1024, 768))
        self.assertIn("-size <w> <h>\n", err)

    def test_client_without_arguments_goes_on(self):
        err = self.run_and_quit(["-client"], (1024, 768))
        self.assertIn("-client <hostname> <port>\n", err)


class UncaughtError(unittest.TestCase):
    def test_an_error_during_start_up_shows_its_box_and_main_returns_zero(self):
        with Game(["-play", "missing.vorbix"]) as game:
            box = game.find_window("Error", timeout=60)
            self.assertIsNotNone(box, game.stderr())
            self.assertIn("Error: Recorder: cannot open file missing.vorbix !\n", game.stderr())
            self.assertIsNone(game.proc.poll(), "the program waits for the box")
            game.key(box, "Return")
            self.assertEqual(game.wait_exit(30), 0, game.stderr())
            import os
            self.assertFalse(os.path.exists(os.path.join(game.workdir, "vorbix.save")), "no save on this path")


class DesktopDepth(unittest.TestCase):
    def test_16_bit_desktop_stops_with_message_box(self):
        with Game(["-full"], depth=16) as game:
            box = game.find_window("Error", timeout=60)
            self.assertIsNotNone(box, game.stderr())
            self.assertIn("FATAL - Vorbix requires 32 bits color mode !\n", game.stderr())
            self.assertIsNone(game.proc.poll(), "the program waits for the box")
            game.key(box, "Return")
            self.assertEqual(game.wait_exit(30), 255)
            self.assertNotIn("fullscreen enabled", game.stderr())


if __name__ == "__main__":
    unittest.main()
