"""Farwire's SSH login by password, against a libssh server of the tests: the server's prompt
shown, the password typed without echo (in half duplex too), a wrong one asked again, and the
password afterwards nowhere: not on the screen, in the log, the printer echo or any other
file."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import CARD_NUMBER, USER, LoginServer, SshCallTest, files_holding  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
SERVER = os.path.join(os.path.dirname(WRENFD82 or "."), "wren_ssh_login_server")
PASSWORD = "Tr0ub4dor-x9"


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and os.path.exists(SERVER),
                     "tmux or the binaries are missing")
class FarwireSshPassword(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)
        self.login = LoginServer(SERVER, self.ws.join("server"), PASSWORD,
                                 "password", self.home)
        self.addCleanup(self.login.stop)
        self.write_demo_file("WRENDIAL.TXT", f"{CARD_NUMBER}  localhost:{self.login.port}  ssh\n")
        self.printer = self.ws.join("printer.out")
        self.env["WRENFOLD_PRINTER"] = self.printer

    def test_password_typed_unseen_and_kept_nowhere(self):
        prog = self.open_terminal(WRENFD82)
        try:
            # Log, printer echo and half duplex on: the paths a typed key could leak by.
            prog.send("M-l")
            prog.wait_at(25, 55, " LOG ON")
            prog.send("M-p")
            prog.send("M-s")
            prog.send("M-d")
            prog.wait_for(f"{USER}@localhost's password:")
            prog.send("-l", "wrong-guess")
            prog.send("Enter")
            prog.wait_for("Permission denied, please try again.")
            prog.wait_until(lambda: prog.screen().count("password:") == 2, "a second prompt")
            prog.send("-l", PASSWORD)
            prog.send("Enter")
            prog.wait_at(25, 1, "ON-LINE")
            prog.wait_for("LOGGED IN")
            prog.send("M-s")  # full duplex again: the remote's echo alone
            prog.send("-l", "hello there")
            prog.wait_for("hello there")
            screen = prog.screen()
            self.assertNotIn(PASSWORD, screen)
            self.assertNotIn("wrong-guess", screen)
            prog.send("q")
            prog.wait_at(25, 1, "OFF-LINE")
            prog.wait_at(25, 1, "▒▒▒▒")
            prog.send("M-x")
            prog.wait_at(15, 12, "Brightwater BBS")
            prog.send("M-x")
            self.assertEqual(prog.exit_status(), 0)
        finally:
            prog.close()
        with open(os.path.join(self.demo, "FW.LOG"), "rb") as f:
            self.assertIn(b"hello there", f.read())
        with open(self.printer, "rb") as f:
            # The echo has the typed keys and the remote's echo of them mixed.
            self.assertIn(b"LOGGED IN", f.read())
        for secret in (PASSWORD, "wrong-guess"):
            self.assertEqual(files_holding(self.ws.path, secret), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
