"""Farwire's SSH calls against a real OpenSSH server, by phone-book entry: an unknown host key
shown by its fingerprint, accepted and then found on the next call; login with the default key
of ~/.ssh; a pseudo-terminal of type dumb in glyph mode; the remote's exit ending the call."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import SshCallTest, fingerprint, have_openssh  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and have_openssh() and WRENFD82 and MAKE_DEMO,
                     "tmux, OpenSSH or the binaries are missing")
class FarwireSsh(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)

    def test_unknown_key_accepted_then_known_and_exit_ends_the_call(self):
        server = self.start_server(self.home.default_key())
        server.set_session(f'echo "type=$TERM"\ncd {server.files}\nPS1="remote$ " exec /bin/sh -i\n')
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-d")
            prog.wait_for("ACCEPT HOST KEY <Y/N>?")
            screen = prog.screen()
            self.assertIn(fingerprint(server.host_key + ".pub"), screen)
            self.assertIn(f"[localhost]:{server.port}", screen)
            prog.send("y")
            prog.wait_at(25, 1, "ON-LINE")
            prog.wait_for("remote$")
            self.assertIn("type=dumb", prog.screen())
            with open(self.home.known_hosts) as f:
                recorded = f.read()
            with open(server.host_key + ".pub") as f:
                self.assertIn(f.read().split()[1], recorded)
            prog.send("e", "x", "i", "t", "Enter")
            prog.wait_at(25, 1, "OFF-LINE")
        finally:
            prog.close()
        # The next run's call finds the key and asks nothing.
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-d")
            prog.wait_at(25, 1, "ON-LINE")
            prog.wait_for("remote$")
            self.assertNotIn("ACCEPT HOST KEY", prog.screen())
            self.assertEqual(server.sessions(), 2)
        finally:
            prog.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
