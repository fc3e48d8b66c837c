"""A Farwire dial through the built-in modem to a system that does not listen: BUSY."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from remote_dial_case import MAKE_DEMO, REMOTE, WRENFD82, RemoteDial  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class Busy(RemoteDial):
    def test_a_system_not_listening_is_busy(self):
        # Nothing listens on port 1: the line is busy.
        self.dial_ends_with("503-555-0190  127.0.0.1:1 raw\n", "BUSY")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
