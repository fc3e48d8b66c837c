"""Farwire's SSH call to a host that takes the connection and never speaks: with no word from
it the call is NO ANSWER once S7 has passed."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ssh_silence_case import WRENFD82, SilentHost  # noqa: E402


class SshSilence(SilentHost):
    def test_silence_is_no_answer_after_s7(self):
        prog = self.open_terminal(WRENFD82)
        started = time.time()
        prog.send("M-d")
        prog.wait_at(25, 1, "NO ANSWER")
        self.assertGreaterEqual(time.time() - started, 5)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
