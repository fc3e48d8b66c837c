"""A Farwire dial through the built-in modem to a number the phone book does not hold: it rings
on, NO ANSWER."""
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
class NoAnswer(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def phone_book_says(self, entry):
        with open(os.path.join(self.demo, "WRENDIAL.TXT"), "w") as f:
            f.write(entry)

    def test_a_number_not_in_the_book_rings_on_unanswered(self):
        prog = self.start(WRENFD82)
        open_terminal_on_demo_card(prog)

        # A number not in the book rings on.
        self.phone_book_says("")
        prog.send("M-d")
        prog.wait_at(25, 1, "NO ANSWER")
        prog.wait_at(25, 1, "▒▒▒▒")

        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
