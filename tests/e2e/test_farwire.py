"""The Farwire terminal of wrenfd82 run for real in tmux, on line to a scripted modem on a pty."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from pty_modem import PtyModemCase  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class Farwire(PtyModemCase):
    WRENFD82 = WRENFD82
    MAKE_DEMO = MAKE_DEMO

    def test_a_call_logged_and_shot_until_the_carrier_drops(self):
        prog = self.open_terminal([b"CONNECT 2400"])
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        self.modem.on_line.set()
        prog.wait_for("Welcome to the test board")
        prog.send("M-l")
        prog.wait_at(25, 55, " LOG ON  ")
        prog.send("-l", "hello")
        prog.wait_for("hello")
        prog.send("F1")
        prog.wait_for("macro text")
        prog.send("M-c")
        prog.send("Enter", "~")  # the remote answers with a form feed: the area is cleared
        prog.wait_until(lambda: "Welcome to the test board" not in prog.screen(),
                        "the board's form feed did not clear the area")
        prog.send("M-r")
        prog.wait_at(25, 67, "SNAPSHOT")
        self.assertIn("Welcome to the test board", prog.screen())
        # An extended key does not end the snapshot: once it is read, the snapshot stays.
        prog.send("F2")
        prog.wait_keys_read()
        prog.wait_at(25, 67, "SNAPSHOT")
        prog.send("Escape")
        prog.wait_at(25, 55, " LOG ON  ")

        self.modem.hang_up()
        prog.wait_at(25, 1, "OFF-LINE")
        prog.wait_at(25, 1, "▒▒▒▒")
        with open(os.path.join(self.demo, "FW.LOG"), "rb") as f:
            log = f.read()
        self.assertIn(b"LOG OPENED: ", log)
        self.assertIn(b"hello", log)
        self.assertIn(b"LOG CLOSED: ", log)

        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
