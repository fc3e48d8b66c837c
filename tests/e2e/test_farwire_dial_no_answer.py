"""Farwire's dial that a scripted modem on a pty answers NO CARRIER: NO ANSWER."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from pty_modem import PtyModemCase  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class DialNoAnswer(PtyModemCase):
    WRENFD82 = WRENFD82
    MAKE_DEMO = MAKE_DEMO

    def test_no_carrier_is_no_answer_and_ends_the_call(self):
        self.dial_ends_with(b"NO CARRIER", "NO ANSWER")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
