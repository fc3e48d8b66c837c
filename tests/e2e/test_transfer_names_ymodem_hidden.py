"""A YMODEM batch from a board that names a file as a hidden one and one with a name that
would retitle a terminal, into a directory where an earlier download left their first free
variants: neither is saved hidden, and the terminal keeps its title."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from transfer_names_case import *  # noqa: E402,F401,F403
from transfer_names_case import YmodemBatchVariants  # noqa: E402

RETITLING = "\x1b]0;PWNED\x07.TXT"


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and shutil.which("sz"),
                     "tmux, lrzsz or the binaries are missing")
class YmodemBatchHiddenNames(YmodemBatchVariants):
    OFFERED = {name: HOSTILE[name] for name in (".profile", RETITLING)}

    def test_ymodem_batch_saves_no_hidden_file_and_keeps_the_title(self):
        new = self.download_every_file()
        self.assertEqual(new.get("profile2"), HOSTILE[".profile"])
        odd = [n for n in new if "PWNED" in n]
        self.assertEqual(len(odd), 1, new)
        self.assertNotIn("\x1b", odd[0])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
