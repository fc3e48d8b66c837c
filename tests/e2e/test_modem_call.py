"""The terminal of wrenfd82 calls the demo's remote system through the built-in modem on the
loopback network, and the remote hangs up."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class BuiltInModem(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def test_the_terminal_calls_the_demo_system(self):
        self.write_demo_file("WREN.PRM", TONE_DIALLING)
        prog = self.start(WRENFD82)
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        self.remote.expect("call 1 connected")
        # The result comes after the echo was read, in a read of its own.
        prog.wait_at(25, 1, "ON-LINE")
        # The greeting and the menu follow CONNECT; Enter shows the menu again.
        prog.wait_for("Welcome to the Wrenfold demo system.")
        prog.send("Enter")
        prog.wait_for("E  Echo what you type")
        prog.send("e")
        prog.wait_for("Echo on.")
        prog.send("-l", "hello there")
        prog.wait_for("hello there")
        prog.send("C-x")
        prog.wait_for("L  A long text")
        prog.send("g")
        # The remote hangs up: carrier drops and the terminal goes off line.
        self.remote.expect("call 1 ended")
        prog.wait_for("OFF-LINE")
        prog.wait_at(25, 35, "< Farwire >")
        prog.send("Escape")
        prog.wait_for("CARDS:  12")
        prog.quit("M-x")

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
