"""wrenfd82 with its built-in modem, run for real in tmux: start-up without a notice, the dialler's
voice call, and the notice of a modem that did not respond."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class BuiltInModem(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def test_start_up_without_a_notice_and_the_dialler_places_a_voice_call(self):
        with open(os.path.join(self.demo, "WRENDIAL.TXT")) as f:
            self.assertIn(f"503-555-0190     127.0.0.1:{self.remote.port}", f.read())
        prog = self.start(WRENFD82)
        # ATZ and the modem string are answered: no notice comes, only the main screen.
        def main_screen_without_a_notice():
            screen = prog.screen()
            self.assertNotIn("did not respond", screen)
            return "CARDS:  12" in screen
        prog.wait_until(main_screen_without_a_notice, "the main screen did not come")

        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        # A notice would have waited for a key and taken this one.
        self.assertNotIn("PRESS ANY KEY", prog.screen())
        prog.wait_at(20, 24, "503-555-0190")
        prog.send("M-d")
        prog.send("Enter")
        prog.wait_at(23, 52, "DIALING 503-555-0190")
        prog.wait_at(25, 4, "PICK UP PHONE WHEN RINGING BEGINS AND PRESS SPACE BAR")
        prog.send("Space")
        prog.wait_until(lambda: "PICK UP PHONE" not in prog.screen(), "the dialler stayed")
        # A voice call: the system in the phone book, dialled seconds ago, was not connected
        # as a data call.
        self.remote.said_nothing_more()
        prog.quit("M-x")

    def test_none_shows_the_notice_of_a_modem_that_did_not_respond(self):
        prog = self.start(WRENFD82, env={"WRENFOLD_COM1": "none"})
        prog.wait_for("PRESS ANY KEY TO CONTINUE")
        self.assertIn("Your modem did not respond", prog.screen())
        prog.send("Enter")
        prog.wait_for("CARDS:  12")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
