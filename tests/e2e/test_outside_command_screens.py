"""A Wilbox command runs on the screen the program cleared for it: light cyan on blue, from
the main screen and from the terminal, where the status line stays on row 25 while it runs.
Nothing of what the user's shell showed before the program started comes back under it. A
transfer program's progress screen is drawn the same way, with ON-LINE on row 25."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def ansi_of_rgb(value):
    pc = VGA.index(value)
    return PC_OF_ANSI.index(pc & 7) + (pc & 8)


def coloured_rows(prog):
    """The pane as rows of (character, foreground, background) in ANSI numbers 0-15."""
    rows = []
    fg, bg = 7, 0
    for line in prog.screen(escapes=True).split("\n")[:25]:
        cells = []
        at = 0
        while at < len(line):
            m = SGR.match(line, at)
            if not m:
                cells.append((line[at], fg, bg))
                at += 1
                continue
            at = m.end()
            params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg = 7, 0
                elif 30 <= p <= 37 or 90 <= p <= 97:
                    fg = p - 30 if p < 90 else p - 90 + 8
                elif 40 <= p <= 47 or 100 <= p <= 107:
                    bg = p - 40 if p < 100 else p - 100 + 8
                elif p == 39:
                    fg = 7
                elif p == 49:
                    bg = 0
                elif p in (38, 48) and i + 1 < len(params):
                    if params[i + 1] == 5:
                        value, i = params[i + 2], i + 2
                    else:
                        value = ansi_of_rgb(params[i + 2] << 16 | params[i + 3] << 8 | params[i + 4])
                        i += 4
                    if p == 38:
                        fg = value
                    else:
                        bg = value
                i += 1
        rows.append(cells + [(" ", fg, bg)] * (80 - len(cells)))
    return rows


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
        prog.wait_at(25, 1, "ON-LINE", timeout=20)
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
