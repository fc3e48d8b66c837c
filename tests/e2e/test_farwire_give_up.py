"""A Farwire dial that nothing answers, given up with Escape (a scripted modem on a pty)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from pty_modem import PtyModemCase  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class GiveUp(PtyModemCase):
    WRENFD82 = WRENFD82
    MAKE_DEMO = MAKE_DEMO

    def test_escape_gives_up_a_call_nothing_answers(self):
        prog = self.open_terminal([None])
        prog.send("M-d")
        prog.wait_until(lambda: b"ATD" in self.modem.received.upper(), "the modem was not dialled")
        prog.send("Escape")
        prog.wait_at(25, 1, " ABORT CALL ")
        prog.wait_at(25, 1, "▒▒▒▒")
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
