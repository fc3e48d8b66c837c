"""What Farwire's SSH logins by keyboard-interactive share: a libssh server of the tests that
asks its own question and takes one answer, and the demo's card calling it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import CARD_NUMBER, LoginServer, SshCallTest  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
SERVER = os.path.join(os.path.dirname(WRENFD82 or "."), "wren_ssh_login_server")
SECRET = "plover-xyzzy"


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and os.path.exists(SERVER),
                     "tmux or the binaries are missing")
class KeyboardLogin(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)
        self.login = LoginServer(SERVER, self.ws.join("server"), SECRET,
                                 "keyboard-interactive", self.home)
        self.addCleanup(self.login.stop)
        self.write_demo_file("WRENDIAL.TXT", f"{CARD_NUMBER}  localhost:{self.login.port}  ssh\n")
