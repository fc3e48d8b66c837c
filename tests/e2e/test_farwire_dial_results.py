"""Farwire's dials that a scripted modem on a pty answers BUSY and NO CARRIER."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from pty_modem import PtyModemCase  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class DialResults(PtyModemCase):
    WRENFD82 = WRENFD82
    MAKE_DEMO = MAKE_DEMO

    def test_busy_and_no_answer_each_end_the_call(self):
        prog = self.open_terminal([b"BUSY", b"NO CARRIER"])
        prog.send("M-d")
        prog.wait_at(25, 1, "BUSY")
        prog.wait_at(25, 1, "▒▒▒▒")
        prog.send("M-d")
        prog.wait_at(25, 1, "NO ANSWER")
        prog.wait_at(25, 1, "▒▒▒▒")
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
