"""What the dials through the built-in modem that the demo's remote system never answers share:
the phone book changed once the terminal is open, the dial's result on the status line, the call
ended, and the way out."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


class RemoteDial(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def dial_ends_with(self, phone_book, result):
        """Dial with the phone book saying `phone_book` and see `result`, then the call ended."""
        prog = self.start(WRENFD82)
        open_terminal_on_demo_card(prog)
        self.write_demo_file("WRENDIAL.TXT", phone_book)
        prog.send("M-d")
        prog.wait_at(25, 1, result)
        prog.wait_at(25, 1, "▒▒▒▒")

        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")
