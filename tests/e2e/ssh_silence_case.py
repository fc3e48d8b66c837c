"""What Farwire's SSH calls to a host that takes the connection and never speaks share: the
demo's card calling a loopback port that listens and never accepts or says a word, with S7
(the wait for an answer) of 5 seconds."""
import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import CARD_NUMBER, SshCallTest  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS

# Tone dialling, with S7 of 5 seconds in the modem string: past the terminal's three seconds
# of reading the dial's echo, which would take a result with it.
SHORT_WAIT = (b'"1","T","WREN.WFL","ATV1S7=5",""\r\n' + b'"",' * 5 + b'""\r\n'
              + b'"",' * 5 + b'""\r\n')


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class SilentHost(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)
        self.write_demo_file("WREN.PRM", SHORT_WAIT)
        # Listening, so the connection is made; nothing is ever accepted or said.
        self.silent = socket.socket()
        self.silent.bind(("127.0.0.1", 0))
        self.silent.listen(8)
        self.addCleanup(self.silent.close)
        self.write_demo_file("WRENDIAL.TXT",
                             f"{CARD_NUMBER}  localhost:{self.silent.getsockname()[1]}  ssh\n")
