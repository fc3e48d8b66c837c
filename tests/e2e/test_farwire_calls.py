"""Calls of wrenfd82's terminal through the built-in modem to the demo's remote system, as a
user lives them: left with Alt-X and taken up again, ON-LINE on the status line through a
shell and a transfer, ended by the dialler, and hung up on by the remote in the middle of an
ASCII send. The demo's own WREN.PRM is used, so its dialling is the one tested."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import TmuxProgram, have_tmux  # noqa: E402
from demo_call import DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class FarwireCalls(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.prog = TmuxProgram(WRENFD82, self.demo, env={"SHELL": "/bin/sh"})

    def tearDown(self):
        # The program goes before its directory does: one just started is still writing there.
        self.prog.close()
        super().tearDown()

    def call_the_board(self):
        open_terminal_on_demo_card(self.prog)
        self.prog.send("M-d")
        self.remote.expect("call 1 connected")
        self.prog.wait_at(25, 1, "ON-LINE")
        self.prog.wait_for("Choice:")

    def quit(self):
        self.prog.send("M-x")
        self.assertEqual(self.prog.exit_status(), 0)

    def test_the_demo_dials_tone(self):
        with open(os.path.join(self.demo, "WREN.PRM"), "rb") as f:
            self.assertTrue(f.read().startswith(b'"1","T","WREN.WFL",'))

    def test_a_call_kept_with_alt_x_is_on_line_again_through_a_shell_and_a_send(self):
        prog = self.prog
        self.call_the_board()
        prog.send("E")
        prog.wait_for("Echo on.")
        prog.send("M-x")
        prog.wait_for("CARDS:  12")
        prog.send("C-a")
        prog.wait_at(25, 1, "ON-LINE")
        prog.send("-l", "back again")
        prog.wait_for("back again")

        prog.send("M-e")
        prog.wait_for("Type EXIT To Return To Farwire")
        prog.send("-l", "exit")
        prog.send("Enter")
        prog.wait_at(25, 35, "< Farwire >")
        prog.wait_at(25, 1, "ON-LINE")
        prog.wait_for("back again")

        self.write_demo_file("HELLO.TXT", "sent by ascii")
        prog.send("PageUp")
        prog.wait_at(2, 19, "FILENAME.EXT:")
        prog.send("Down")
        prog.wait_at(4, 34, " ASCII ")
        prog.send("Enter")
        prog.send("-l", "HELLO.TXT")
        prog.send("Enter")
        prog.wait_for("sent by ascii")
        prog.wait_at(25, 1, "ON-LINE")
        self.remote.expect_silence(0.5)

        prog.send("M-x")
        prog.wait_for("CARDS:  12")
        self.quit()

    def test_the_dialler_ends_a_call_left_up_and_places_a_voice_call(self):
        prog = self.prog
        self.call_the_board()
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.send("M-d")
        prog.send("Enter")
        # One line: the data call ends before the number is dialled.
        self.remote.expect("call 1 ended")
        prog.wait_at(25, 4, "PICK UP PHONE WHEN RINGING BEGINS AND PRESS SPACE BAR")
        prog.send("Space")
        prog.wait_until(lambda: "PICK UP PHONE" not in prog.screen(), "the dialler stayed")
        self.remote.expect_silence(2)

        # The terminal then starts off line and dials afresh.
        prog.send("C-a")
        prog.wait_at(25, 35, "< Farwire >")
        prog.wait_at(25, 1, "▒▒▒▒▒▒▒")
        prog.send("M-d")
        self.remote.expect("call 2 connected")
        prog.wait_at(25, 1, "ON-LINE")
        prog.send("Escape")
        prog.send("M-x")
        prog.wait_for("CARDS:  12")
        self.quit()

    def test_an_ascii_send_the_board_hangs_up_on_dials_nothing_more(self):
        prog = self.prog
        self.call_the_board()
        # "G" is the board's goodbye; the rest would reach the modem as commands.
        lines = "G\r" + "padding line\r" * 5 + "ATDT503-555-0190\r" * 3
        self.write_demo_file("DIALS.TXT", lines)
        prog.send("PageUp")
        prog.wait_at(2, 19, "FILENAME.EXT:")
        prog.send("Down")
        prog.wait_at(4, 34, " ASCII ")
        prog.send("Enter")
        prog.send("-l", "DIALS.TXT")
        prog.send("Enter")
        self.remote.expect("call 1 ended")
        prog.wait_at(25, 1, "OFF-LINE")
        prog.wait_at(25, 1, "▒▒▒▒▒▒▒", timeout=15)
        # Longer than the rest of the file takes to send at a byte a hundredth of a second.
        self.remote.expect_silence(4)
        prog.send("Escape")
        prog.wait_for("CARDS:  12")
        self.quit()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
