"""A ZMODEM batch from a board that names its files after the program's own, hidden files,
subdirectories or files that exist: each is saved under a free name and told, nothing replaced,
planted or run on the terminal."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from transfer_names_case import *  # noqa: E402,F401,F403
from transfer_names_case import DownloadsReplaceNothing  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and shutil.which("sz"),
                     "tmux, lrzsz or the binaries are missing")
class ZmodemBatch(DownloadsReplaceNothing):
    def test_zmodem_batch_replaces_nothing(self):
        prog = self.call()
        prog.wait_for("A  ZMODEM download of every file")
        # The menu opens on the card's protocol.
        before = self.snapshot()
        prog.send("a")
        prog.wait_for("Start your ZMODEM download now.")
        prog.send("NPage")
        prog.wait_at(11, 34, " ZMODEM ")
        prog.send("Enter")
        told = self.saved_names(prog, "--- transfer complete ---")
        new = self.check_round(before, self.snapshot(), told)
        self.assertEqual(new.get("WRENDIA1.TXT"), HOSTILE["WRENDIAL.TXT"])
        self.assertEqual(new.get("MACRO1.PRM"), HOSTILE["MACRO.PRM"])
        self.assertEqual(new.get("profile1"), HOSTILE[".profile"])
        self.assertEqual(new.get("x1"), HOSTILE["sub/x"])
        self.assertEqual(new.get("EXIST1.TXT"), HOSTILE["EXIST.TXT"])
        odd = [n for n in new if "PWNED" in n]
        self.assertEqual(len(odd), 1, new)
        self.assertNotIn("\x1b", odd[0])
        self.assertEqual(len(new), len(HOSTILE))
        self.assertNotEqual(self.pane_title(prog), "PWNED")
        self.assertEqual(self.pane_title(prog), self.title)
        self.leave(prog)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
