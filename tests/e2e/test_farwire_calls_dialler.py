"""A call of wrenfd82's terminal left up is ended by the dialler, which then places a voice call;
the terminal dials afresh."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from farwire_calls_case import *  # noqa: E402,F401,F403
from farwire_calls_case import FarwireCalls  # noqa: E402
from demo_call import open_terminal_on_demo_card, take_up_a_call_placed_by_hand  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class DiallerEndsTheCall(FarwireCalls):
    def test_the_dialler_ends_a_call_left_up_and_places_a_voice_call(self):
        prog = self.prog
        open_terminal_on_demo_card(prog)
        take_up_a_call_placed_by_hand(prog, self.remote)
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.send("M-d")
        prog.send("Enter")
        # One line: the data call ends before the number is dialled.
        self.remote.expect_next("call 1 ended")
        prog.wait_at(25, 4, "PICK UP PHONE WHEN RINGING BEGINS AND PRESS SPACE BAR")
        prog.send("Space")
        prog.wait_until(lambda: "PICK UP PHONE" not in prog.screen(), "the dialler stayed")
        # The voice call, dialled seconds ago, reached no system.
        self.remote.said_nothing_more()

        # The terminal then starts off line and dials afresh: its call is the next one the
        # remote system hears of.
        prog.send("C-a")
        prog.wait_at(25, 35, "< Farwire >")
        prog.wait_at(25, 1, "▒▒▒▒▒▒▒")
        prog.send("M-d")
        self.remote.expect_next("call 2 connected")
        prog.wait_at(25, 1, "ON-LINE")
        self.remote.said_nothing_more()
        prog.send("Escape")
        prog.send("M-x")
        prog.wait_for("CARDS:  12")
        self.quit()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
