"""A YMODEM batch from a board that names its files after the program's own, hidden files,
subdirectories or files that exist, into a directory where an earlier download left their
first free variants: each takes the next free variant."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from transfer_names_case import *  # noqa: E402,F401,F403
from transfer_names_case import DownloadsReplaceNothing  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and shutil.which("sz"),
                     "tmux, lrzsz or the binaries are missing")
class YmodemBatch(DownloadsReplaceNothing):
    def test_ymodem_batch_takes_the_next_free_variants(self):
        # What a ZMODEM batch of the same files left (test_transfer_names_zmodem).
        for name in ("WRENDIA1.TXT", "MACRO1.PRM", "profile1", "x1", "EXIST1.TXT"):
            self.write_demo_file(name, "an earlier download's\r\n")
        prog = self.call()
        prog.wait_for("W  YMODEM batch download of every file")
        before = self.snapshot()
        prog.send("w")
        prog.wait_for("Start your YMODEM batch download now.")
        prog.send("NPage")
        prog.wait_at(11, 34, " ZMODEM ")
        prog.send("Up")
        prog.wait_at(10, 34, " YMODEM BATCH ")
        prog.send("Enter")
        told = self.saved_names(prog, "--- transfer complete ---")
        new = self.check_round(before, self.snapshot(), told)
        self.assertEqual(new.get("WRENDIA2.TXT"), HOSTILE["WRENDIAL.TXT"])
        self.assertEqual(new.get("EXIST2.TXT"), HOSTILE["EXIST.TXT"])
        self.assertEqual(new.get("x2"), HOSTILE["sub/x"])
        self.assertEqual(len(new), len(HOSTILE))
        self.assertEqual(self.pane_title(prog), self.title)
        self.leave(prog)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
