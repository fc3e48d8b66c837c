"""wrenfd82 with the built-in modem, calling the demo's remote system on the loopback network."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import TmuxProgram, have_tmux  # noqa: E402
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
        prog = TmuxProgram(WRENFD82, self.demo)
        try:
            # ATZ and the modem string are answered: no notice comes, only the main screen.
            deadline = time.time() + 10
            while "CARDS:  12" not in prog.screen() and time.time() < deadline:
                self.assertNotIn("did not respond", prog.screen())
                time.sleep(0.1)
            prog.wait_for("CARDS:  12")
            time.sleep(0.5)
            self.assertNotIn("PRESS ANY KEY", prog.screen())

            prog.send("Down")
            prog.wait_at(15, 12, "Brightwater BBS")
            prog.wait_at(20, 24, "503-555-0190")
            prog.send("M-d")
            prog.send("Enter")
            prog.wait_at(23, 52, "DIALING 503-555-0190")
            prog.wait_at(25, 4, "PICK UP PHONE WHEN RINGING BEGINS AND PRESS SPACE BAR")
            # A voice call: the system in the phone book is not connected as a data call.
            self.remote.expect_silence(3)
            prog.send("Space")
            deadline = time.time() + 10
            while "PICK UP PHONE" in prog.screen() and time.time() < deadline:
                time.sleep(0.1)
            self.assertNotIn("PICK UP PHONE", prog.screen())
            self.remote.expect_silence(1)
            prog.send("M-x")
            self.assertEqual(prog.exit_status(), 0)
        finally:
            prog.close()

    def test_the_terminal_calls_the_demo_system(self):
        self.write_demo_file("WREN.PRM", TONE_DIALLING)
        prog = TmuxProgram(WRENFD82, self.demo)
        try:
            open_terminal_on_demo_card(prog)
            prog.send("M-d")
            self.remote.expect("call 1 connected")
            # The result comes after the echo was read, in a read of its own.
            prog.wait_at(25, 1, "ON-LINE", timeout=20)
            # The greeting and the menu follow CONNECT; Enter shows the menu again.
            prog.wait_for("Welcome to the Wrenfold demo system.")
            prog.send("Enter")
            prog.wait_for("E  Echo what you type")
            prog.send("e")
            prog.wait_for("Echo on.")
            prog.send("-l", "hello there")
            prog.wait_for("hello there")
            prog.send("C-x")
            prog.wait_for("L  A long text")
            prog.send("g")
            # The remote hangs up: carrier drops and the terminal goes off line.
            self.remote.expect("call 1 ended")
            prog.wait_for("OFF-LINE")
            prog.wait_at(25, 35, "< Farwire >")
            prog.send("Escape")
            prog.wait_for("CARDS:  12")
            prog.send("M-x")
            self.assertEqual(prog.exit_status(), 0)
        finally:
            prog.close()

    def test_none_shows_the_notice_of_a_modem_that_did_not_respond(self):
        prog = TmuxProgram(WRENFD82, self.demo, env={"WRENFOLD_COM1": "none"})
        try:
            prog.wait_for("PRESS ANY KEY TO CONTINUE")
            self.assertIn("Your modem did not respond", prog.screen())
            prog.send("Enter")
            prog.wait_for("CARDS:  12")
            prog.send("M-x")
            self.assertEqual(prog.exit_status(), 0)
        finally:
            prog.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
