"""A Wilbox command runs on the screen the program cleared for it: light cyan on blue, from
the main screen and from the terminal, where the status line stays on row 25 while it runs.
Nothing of what the user's shell showed before the program started comes back under it. A
transfer program's progress screen is drawn the same way, with ON-LINE on row 25."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402
from pane_colours import coloured_rows  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS



LIGHT_CYAN, BLUE = 14, 4  # ANSI numbers of the PC's colours 11 and 1


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class OutsideCommandScreens(unittest.TestCase):
    def setUp(self):
        self.ws = workspace(self)
        self.demo = self.ws.join("demo")
        subprocess.run([MAKE_DEMO, self.demo], check=True)
        # The command waits for Enter, so its screen can be looked at while it runs.
        with open(os.path.join(self.demo, "WREN.PRM"), "wb") as f:
            f.write(b'"1","T","WREN.WFL","ATV1",""\r\n"Greeting","","","","",""\r\n'
                    b'"echo HELLO-FROM-CMD; read x","","","","",""\r\n')
        self.prog = self.ws.start(WRENFD82, self.demo)
        self.prog.wait_for("CARDS:  12")

    def run_greeting(self):
        prog = self.prog
        prog.send("C-l")
        prog.wait_at(7, 35, "< Wilbox >")
        prog.send("1")
        prog.wait_at(1, 1, "HELLO-FROM-CMD")
        rows = coloured_rows(prog)
        self.assertEqual(rows[0][0], ("H", LIGHT_CYAN, BLUE))
        for row in range(2, 24):
            self.assertEqual(rows[row][40], (" ", LIGHT_CYAN, BLUE), f"row {row + 1}")
            self.assertEqual(rows[row][79][2], BLUE, f"row {row + 1}")
        return rows

    def test_a_command_from_the_main_screen(self):
        rows = self.run_greeting()
        self.assertEqual(rows[24][0][2], BLUE)
        self.prog.send("Enter")
        self.prog.wait_for("CARDS:  12")

    def test_a_command_from_the_terminal_keeps_the_status_line(self):
        prog = self.prog
        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.send("C-a")
        prog.wait_at(25, 35, "< Farwire >")
        rows = self.run_greeting()
        self.assertEqual("".join(c for c, _, _ in rows[24][34:45]), "< Farwire >")
        self.assertEqual(rows[24][34][1:], (15, BLUE))
        self.assertEqual(rows[24][0][0], "▒")
        prog.send("Enter")
        prog.wait_at(25, 35, "< Farwire >")
        prog.wait_until(lambda: "HELLO-FROM-CMD" not in prog.screen(), "the command stayed")



@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class TransferScreen(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def test_the_progress_screen_keeps_the_status_line(self):
        prog = self.ws.start(WRENFD82, self.demo)
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        # A ZMODEM receive that the board was not asked for: the program waits for it, its
        # screen standing meanwhile.
        prog.send("NPage")
        prog.wait_at(11, 34, " ZMODEM ")
        prog.send("Enter")
        prog.wait_for("(waiting for the other side)")
        rows = coloured_rows(prog)
        file_row = next(r for r in range(24) if "(waiting" in "".join(c for c, _, _ in rows[r]))
        self.assertEqual(rows[file_row][2], ("F", LIGHT_CYAN, BLUE))
        for row in range(24):
            self.assertEqual(rows[row][79][2], BLUE, f"row {row + 1}")
        self.assertEqual("".join(c for c, _, _ in rows[24][0:7]), "ON-LINE")
        self.assertEqual("".join(c for c, _, _ in rows[24][34:45]), "< Farwire >")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
