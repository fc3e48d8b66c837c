"""What the calls of wrenfd82's terminal through the built-in modem to the demo's remote system
share: the program started on the demo (its own WREN.PRM, so its dialling is the one tested),
the call to the board as a user places it, and the way out."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


class FarwireCalls(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.prog = self.start(WRENFD82, env={"SHELL": "/bin/sh"})

    def call_the_board(self):
        open_terminal_on_demo_card(self.prog)
        self.prog.send("M-d")
        self.remote.expect("call 1 connected")
        self.prog.wait_at(25, 1, "ON-LINE")
        self.prog.wait_for("Choice:")

    def quit(self):
        self.prog.quit("M-x")
