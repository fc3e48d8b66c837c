"""Farwire's calls to the demo's remote system from a card whose note names a line speed of
six digits by the note's words, and a note that no reading takes."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS

OLD_NOTE = b"Baud=2400 Parity=N,8,1 Duplex=F Pro=Z   "


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class LineSpeeds(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def set_board_note(self, note):
        """The board's card gets another note, written into its 40 places of the card file."""
        path = os.path.join(self.demo, "WREN.WFL")
        with open(path, "rb") as f:
            cards = f.read()
        self.assertEqual(cards.count(OLD_NOTE), 1)
        with open(path, "wb") as f:
            f.write(cards.replace(OLD_NOTE, note.ljust(40).encode()))

    def start(self):
        prog = self.ws.start(WRENFD82, self.demo)
        open_terminal_on_demo_card(prog)
        return prog

    def test_a_note_of_115200_calls_the_board(self):
        self.set_board_note("Baud=115200 Parity=N,8,1 Duplex=F Pro=Z")
        prog = self.start()
        prog.send("M-d")
        self.remote.expect("call 1 connected")
        prog.wait_at(25, 1, "ON-LINE")
        prog.wait_for("Choice:")
        self.assertNotIn("ERROR NUMBER", prog.screen())

    def test_a_note_no_reading_takes_names_the_wrong_word(self):
        self.set_board_note("Baud=115200 Parity=N,9,1 Duplex=F Pro=Z")
        prog = self.ws.start(WRENFD82, self.demo)
        prog.wait_for("CARDS:  12")
        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.send("C-a")
        prog.wait_at(24, 12, "BAD PARITY N,9,1")
        prog.send("Enter")
        prog.wait_at(15, 12, "Brightwater BBS")
        self.remote.expect_silence(0.5)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
