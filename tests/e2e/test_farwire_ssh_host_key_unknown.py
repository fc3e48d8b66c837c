"""Farwire's SSH call to a host whose key is unknown: not accepted, the call is hung up and
nothing is recorded."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import SshCallTest, have_openssh  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and have_openssh() and WRENFD82 and MAKE_DEMO,
                     "tmux, OpenSSH or the binaries are missing")
class FarwireSshUnknownHostKey(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)

    def test_an_unknown_key_not_accepted_makes_no_call(self):
        server = self.start_server(self.home.default_key())
        self.assertFalse(os.path.exists(self.home.known_hosts))
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-d")
            prog.wait_for("ACCEPT HOST KEY <Y/N>?")
            prog.send("n")
            prog.wait_at(25, 1, "NO ANSWER")
            self.assertFalse(os.path.exists(self.home.known_hosts))
            self.assertEqual(server.sessions(), 0)
        finally:
            prog.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
