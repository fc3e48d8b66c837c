"""Farwire's SSH call that the host key stops: a key that differs from the one recorded is
refused, naming the file and line, and no session is started (an unknown key not accepted is
test_farwire_ssh_host_key_unknown.py)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import SshCallTest, fingerprint, have_openssh, keygen  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and have_openssh() and WRENFD82 and MAKE_DEMO,
                     "tmux, OpenSSH or the binaries are missing")
class FarwireSshHostKeys(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)

    def test_a_changed_key_makes_no_call(self):
        server = self.start_server(self.home.default_key())
        # The host's name recorded with another key, as after the server's key was replaced.
        other = keygen(self.ws.join("other_host_key"))
        with open(self.home.known_hosts, "w") as f:
            f.write("# kept by ssh\n")
            f.write(f"[localhost]:{server.port} {' '.join(other.split()[:2])}\n")
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-d")
            prog.wait_for("HOST KEY CHANGED")
            # The warning's lines may follow its title by a moment.
            told = (fingerprint(server.host_key + ".pub"), f"{self.home.known_hosts} line 2")
            prog.wait_until(lambda: all(t in prog.screen().replace("\n", "") for t in told),
                            "the warning named no key or line")
            prog.wait_at(25, 1, "NO ANSWER")
            self.assertEqual(server.sessions(), 0)
            with open(self.home.known_hosts) as f:
                self.assertNotIn(server_key(server), f.read())
        finally:
            prog.close()


def server_key(server):
    with open(server.host_key + ".pub") as f:
        return f.read().split()[1]


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
