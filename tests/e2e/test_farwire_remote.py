"""A Farwire call through the built-in modem to the demo's remote system on the loopback
network, from the demo card and back to it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS

@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class FarwireCall(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)
        self.write_demo_file("MACRO.PRM", '"macro text"\r\n' + '""\r\n' * 11)

    def test_talk_log_macro_snapshot_and_the_remote_hanging_up(self):
        prog = self.start(WRENFD82)
        open_terminal_on_demo_card(prog)

        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        self.remote.expect("call 1 connected")
        prog.wait_for("Welcome to the Wrenfold demo system.")
        prog.wait_for("Choice:")
        prog.send("M-l")
        prog.wait_at(25, 55, " LOG ON  ")
        prog.send("E")
        prog.wait_for("Echo on.")
        prog.send("-l", "hello there")
        prog.wait_for("hello there")
        prog.send("F1")
        prog.wait_for("macro text")
        prog.send("C-x")
        prog.send("M-c")
        prog.send("L")
        prog.wait_for("end of the long text")
        self.assertNotIn("hello there", prog.screen())
        prog.send("M-r")
        prog.wait_at(25, 67, "SNAPSHOT")
        self.assertIn("hello there", prog.screen())
        prog.send("Escape")
        prog.wait_for("end of the long text")

        prog.send("G")
        self.remote.expect("call 1 ended")
        prog.wait_at(25, 1, "OFF-LINE")
        prog.wait_at(25, 1, "▒▒▒▒")
        with open(os.path.join(self.demo, "FW.LOG"), "rb") as f:
            log = f.read()
        self.assertIn(b"LOG OPENED: ", log)
        self.assertIn(b"hello there", log)
        self.assertIn(b"macro text", log)
        self.assertIn(b"LOG CLOSED: ", log)

        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
