"""Farwire's SSH login by keyboard-interactive, against a libssh server of the tests: the
server's own prompt shown and answered without echo; a wrong answer a failed login that says
so and hangs up; the right one a call."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import CARD_NUMBER, LoginServer, SshCallTest, files_holding  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
SERVER = os.path.join(os.path.dirname(WRENFD82 or "."), "wren_ssh_login_server")
SECRET = "plover-xyzzy"


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and os.path.exists(SERVER),
                     "tmux or the binaries are missing")
class FarwireSshKeyboard(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)
        self.login = LoginServer(SERVER, self.ws.join("server"), SECRET,
                                 "keyboard-interactive", self.home)
        self.write_demo_file("WRENDIAL.TXT", f"{CARD_NUMBER}  localhost:{self.login.port}  ssh\n")

    def tearDown(self):
        self.login.stop()
        self.tear_down()

    def test_prompts_answered_unseen_and_a_wrong_answer_hangs_up(self):
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-l")
            prog.send("M-d")
            prog.wait_for("Secret word:")
            self.assertIn("Give the secret word.", prog.screen())
            prog.send("-l", "not-it")
            prog.send("Enter")
            prog.wait_for("LOGIN FAILED")
            prog.wait_at(25, 1, "NO ANSWER")
            prog.wait_at(25, 1, "▒▒▒▒", timeout=15)
            prog.send("M-d")
            prog.wait_for("Secret word:")
            prog.send("-l", SECRET)
            # Typed, and nothing of it shows.
            prog.send("BSpace")
            prog.send("-l", SECRET[-1])
            self.assertNotIn(SECRET[:4], prog.screen())
            prog.send("Enter")
            prog.wait_at(25, 1, "ON-LINE")
            prog.wait_for("LOGGED IN")
            self.assertNotIn(SECRET[:4], prog.screen())
            prog.send("q")
            prog.wait_at(25, 1, "OFF-LINE")
        finally:
            prog.close()
        for secret in (SECRET, "not-it"):
            self.assertEqual(files_holding(self.ws.path, secret), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
