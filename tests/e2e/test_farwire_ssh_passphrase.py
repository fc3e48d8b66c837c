"""Farwire's SSH login with a default key that has a passphrase: asked for in the terminal area
once the server would take the key, typed without echo, a wrong one asked again, and kept
nowhere; the call then ended from the program's side with +++ and ATH0."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import KEYGEN, SshCallTest, files_holding, have_openssh  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
PASSPHRASE = "correct-horse-7"


@unittest.skipUnless(have_tmux() and have_openssh() and WRENFD82 and MAKE_DEMO,
                     "tmux, OpenSSH or the binaries are missing")
class FarwireSshPassphrase(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)
        key = os.path.join(self.home.ssh, "id_ed25519")
        subprocess.run([KEYGEN, "-q", "-t", "ed25519", "-N", PASSPHRASE, "-C", "test", "-f", key],
                       check=True)
        with open(key + ".pub") as f:
            server = self.start_server(f.read())
        with open(server.host_key + ".pub") as f:
            public = f.read().split()
        with open(self.home.known_hosts, "w") as f:
            f.write(f"[localhost]:{server.port} {public[0]} {public[1]}\n")
        self.key = key

    def test_passphrase_asked_unseen_then_the_call_hung_up_by_hand(self):
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-l")
            prog.send("M-d")
            prog.wait_for(f"Enter passphrase for key '{self.key}':")
            prog.send("-l", "wrong-phrase")
            prog.send("Enter")
            prog.wait_for("Bad passphrase, try again.")
            prog.send("-l", PASSPHRASE)
            prog.send("Enter")
            prog.wait_at(25, 1, "ON-LINE")
            prog.wait_for("remote$")
            self.assertNotIn(PASSPHRASE[:7], prog.screen())
            self.assertNotIn("wrong-phrase", prog.screen())
            # The escape needs a second of silence before and after it.
            time.sleep(1.2)
            prog.send("-l", "+++")
            prog.wait_until(lambda: prog.screen().count("OK") >= 1, "the modem's OK")
            prog.send("-l", "ATH0")
            prog.send("Enter")
            prog.wait_at(25, 1, "OFF-LINE")
        finally:
            prog.close()
        for secret in (PASSPHRASE, "wrong-phrase"):
            self.assertEqual(files_holding(self.ws.path, secret), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
