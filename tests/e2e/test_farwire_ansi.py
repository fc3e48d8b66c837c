"""Farwire in ANSI mode, end to end: the demo board's ANSI page in its colours and line drawing."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from farwire_ansi_case import *  # noqa: E402,F401,F403
from farwire_ansi_case import FarwireAnsi  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class DemoBoardPage(FarwireAnsi):
    def test_the_demo_boards_ansi_page(self):
        prog = self.start(WRENFD82)
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        prog.wait_at(25, 47, " ANSI ")
        prog.wait_for("Choice:")
        prog.send("A")
        prog.wait_at(3, 33, "BRIGHTWATER BBS")
        prog.wait_for("Choice:")
        rows = coloured_rows(prog)
        bright_cyan_on_blue = (14, 4)  # ANSI numbers: bright cyan, blue
        self.assertEqual(rows[1][10], ("╔", *bright_cyan_on_blue))
        self.assertEqual(rows[1][69], ("╗", *bright_cyan_on_blue))
        self.assertEqual(rows[4][10], ("╟", *bright_cyan_on_blue))
        self.assertEqual(rows[9][10], ("╚", *bright_cyan_on_blue))
        self.assertEqual(rows[2][32], ("B", 11, 4))  # bright yellow title
        self.assertEqual(rows[5][30], ("E", 15, 1))  # the key, white on red
        self.assertEqual("".join(c for c, _, _ in rows[10][10:18]), "░▒▓██▓▒░")
        self.assertNotIn("\x1b", prog.screen(), "no sequence shows as text")
        prog.send("G")
        self.remote.expect("call 1 ended")
        prog.wait_at(25, 1, "OFF-LINE")
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
