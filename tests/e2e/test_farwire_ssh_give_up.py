"""Farwire's SSH call to a host that takes the connection and never speaks: the screen goes
on, keys are read while the key exchange waits, and Esc gives the call up at once."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ssh_silence_case import WRENFD82, SilentHost  # noqa: E402


class SshGiveUp(SilentHost):
    def test_esc_gives_up_a_call_the_host_never_answers(self):
        prog = self.open_terminal(WRENFD82)
        prog.send("M-d")
        # Into the key exchange's wait, well before S7 would end it.
        time.sleep(1.2)
        prog.send("Escape")
        prog.wait_at(25, 1, " ABORT CALL ")
        prog.wait_at(25, 1, "▒▒▒▒")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
