"""Alt-G, Farwire's hang-up key, on a call to the demo's remote system: the remote system sees
the call end, and the terminal is off line."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import (TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card,  # noqa: E402
                       take_up_a_call_placed_by_hand)

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class HangUp(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def start(self):
        prog = self.ws.start(WRENFD82, self.demo)
        open_terminal_on_demo_card(prog)
        return prog

    def test_alt_g_hangs_up_and_the_board_sees_the_call_end(self):
        prog = self.start()
        take_up_a_call_placed_by_hand(prog, self.remote)
        prog.send("M-g")
        self.remote.expect("call 1 ended")
        prog.wait_at(25, 1, "OFF-LINE")
        prog.wait_at(25, 1, "▒▒▒▒")
        # Off line now: Alt-X leaves the terminal, where on line it would keep the call.
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
