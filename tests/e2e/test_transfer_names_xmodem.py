"""1K XMODEM carries no name: the one typed, here a variant of the phone book's that earlier
downloads took in another letter case, is not taken; the next free one is."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from transfer_names_case import *  # noqa: E402,F401,F403
from transfer_names_case import DownloadsReplaceNothing  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and shutil.which("sz"),
                     "tmux, lrzsz or the binaries are missing")
class Xmodem1k(DownloadsReplaceNothing):
    def test_1k_xmodem_takes_no_name_that_is_taken_in_any_letter_case(self):
        for name in ("WRENDIA1.TXT", "WRENDIA2.TXT"):
            self.write_demo_file(name, "an earlier download's\r\n")
        prog = self.call()
        prog.wait_for("X  1K XMODEM download")
        before = self.snapshot()
        prog.send("x")
        prog.wait_for("File name:")
        prog.send("-l", "EXIST.TXT")
        prog.send("Enter")
        prog.wait_for("Start your 1K XMODEM download now.")
        prog.send("NPage")
        prog.wait_at(11, 34, " ZMODEM ")
        for _ in range(6):
            prog.send("Up")
        prog.wait_at(5, 34, " 1K XMODEM ")
        prog.send("Enter")
        prog.send("-l", "wrendial.txt")
        prog.send("Enter")
        told = self.saved_names(prog, "--- transfer complete ---")
        new = self.check_round(before, self.snapshot(), told)
        self.assertEqual(list(new), ["wrendia3.txt"])
        # XMODEM pads the last block with byte 26; the padding stays as it came.
        got = new["wrendia3.txt"]
        sent = HOSTILE["EXIST.TXT"]
        self.assertTrue(got.startswith(sent))
        self.assertEqual(got[len(sent):], b"\x1a" * (len(got) - len(sent)))
        self.assertEqual(len(got) % 128, 0)
        self.leave(prog)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
