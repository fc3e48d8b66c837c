"""The demo's remote system hangs up in the middle of an ASCII send: the rest of the file reaches
no modem as commands."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from farwire_calls_case import *  # noqa: E402,F401,F403
from farwire_calls_case import FarwireCalls  # noqa: E402
from demo_call import open_terminal_on_demo_card, take_up_a_call_placed_by_hand  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class HungUpInASend(FarwireCalls):
    def test_an_ascii_send_the_board_hangs_up_on_dials_nothing_more(self):
        prog = self.prog
        open_terminal_on_demo_card(prog)
        take_up_a_call_placed_by_hand(prog, self.remote)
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
        prog.wait_at(25, 1, "▒▒▒▒▒▒▒")
        # The send was over before the end of the call was shown, seconds ago: had the rest of
        # the file reached the modem as commands, the remote system would have heard their call.
        self.remote.said_nothing_more()
        prog.send("Escape")
        prog.wait_for("CARDS:  12")
        self.quit()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
