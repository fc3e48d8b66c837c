"""A YMODEM batch from a board that names a file after one that exists and one in a
subdirectory, into a directory where an earlier download left their first free variants: each
takes the next free variant."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from transfer_names_case import *  # noqa: E402,F401,F403
from transfer_names_case import YmodemBatchVariants  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and shutil.which("sz"),
                     "tmux, lrzsz or the binaries are missing")
class YmodemBatchTakenNames(YmodemBatchVariants):
    OFFERED = {name: HOSTILE[name] for name in ("EXIST.TXT", "sub/x")}

    def test_ymodem_batch_takes_the_next_free_variants_of_taken_and_nested_names(self):
        new = self.download_every_file()
        self.assertEqual(new.get("EXIST2.TXT"), HOSTILE["EXIST.TXT"])
        self.assertEqual(new.get("x2"), HOSTILE["sub/x"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
