"""Calls of wrenfd82's terminal through the built-in modem to the demo's remote system: the demo
dials tone, and a call left with Alt-X is on line again through a shell and an ASCII send."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from farwire_calls_case import *  # noqa: E402,F401,F403
from farwire_calls_case import FarwireCalls  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class KeptCall(FarwireCalls):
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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
