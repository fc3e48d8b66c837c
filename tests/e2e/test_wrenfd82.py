"""wrenfd82 run for real in tmux."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class MissingSettings(unittest.TestCase):
    def test_notice_for_seven_seconds_then_the_end(self):
        ws = workspace(self)
        cwd = ws.path
        # Taken before the start, so that a slow machine can only lengthen what is measured.
        started = time.monotonic()
        prog = ws.start(WRENFD82, cwd)
        prog.wait_for("Wrenfold can't find WREN.PRM. Copy")
        screen = prog.screen().splitlines()
        self.assertEqual(screen[10][19:58], "╔" + "═" * 37 + "╗")
        self.assertEqual(screen[11][19:58], "║ Wrenfold can't find WREN.PRM. Copy  ║")
        self.assertEqual(screen[12][21:55], "it into this directory, and re-run")
        self.assertEqual(screen[13][21:30], "Wrenfold.")
        self.assertEqual(screen[14][19:58], "╚" + "═" * 37 + "╝")
        # The program ends by itself; the deadline only keeps a hang from lasting.
        status = prog.exit_status(timeout=60)
        elapsed = time.monotonic() - started
        # A failure, said on the user's own screen once it is back.
        self.assertEqual(status, 1)
        said = [l for l in prog.screen().splitlines() if l.startswith("wrenfd82:")]
        self.assertEqual(len(said), 1, prog.screen())
        self.assertIn("WREN.PRM", said[0])
        # The notice stood its seven seconds (counted in clock ticks) before the end.
        self.assertGreaterEqual(elapsed, 6.5)
        # Looking for the file made none: the next start says the same.
        self.assertFalse(os.path.exists(os.path.join(cwd, "WREN.PRM")))
        self.assertFalse(os.path.exists(os.path.join(cwd, "WREN.WFL")))


@unittest.skipUnless(WRENFD82, "the binaries are missing")
class NotATerminal(unittest.TestCase):
    def test_refuses_without_touching_files(self):
        ws = workspace(self)
        cwd = ws.path
        result = subprocess.run([WRENFD82], cwd=cwd, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1)
        self.assertEqual(os.listdir(cwd), [])


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class DemoDirectory(unittest.TestCase):
    def test_main_screen_keys_and_quit(self):
        ws = workspace(self)
        base = ws.path
        demo = os.path.join(base, "demo")
        subprocess.run([MAKE_DEMO, demo], check=True)
        env = {"WRENFOLD_COM1": ""}
        prog = ws.start(WRENFD82, demo, env=env)
        # Without a modem the notice comes first; any key goes on to the main screen.
        prog.wait_for("PRESS ANY KEY TO CONTINUE")
        prog.send("Enter")
        prog.wait_for("CARDS:  12")
        screen = prog.screen().splitlines()
        self.assertIn("Abernathy, Rosalind", screen[14])
        self.assertIn("WREN.WFL", screen[23])
        self.assertIn("Data File:", screen[23])
        self.assertIn("A= Add Card", screen[8])
        self.assertEqual(screen[23][0], "└")
        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.send("Down", "Down")
        prog.wait_at(15, 12, "Dumont, Renée")  # a code page 437 byte in the card file
        prog.quit("M-x")
        self.assertFalse(os.path.exists(os.path.join(demo, "WRENFILE")))


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class FirstCard(unittest.TestCase):
    def test_empty_file_starts_entry_and_the_card_is_kept(self):
        ws = workspace(self)
        cwd = ws.path
        with open(os.path.join(cwd, "WREN.PRM"), "wb") as f:
            f.write(b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n'
                    + b'"",' * 5 + b'""\r\n')
        prog = ws.start(WRENFD82, cwd, env={"WRENFOLD_COM1": ""})
        prog.wait_for("PRESS ANY KEY TO CONTINUE")
        prog.send("Enter")
        prog.wait_for("Data File:")  # the card form, with entry already under way
        prog.send("-l", "Ada Lovelace")
        prog.send("Down")
        prog.send("-l", "12 St James Square")
        prog.send("Escape")
        prog.wait_at(1, 35, "CARDS:  1")
        prog.send("/")
        prog.wait_at(1, 3, "Farwire")
        prog.send("Escape")
        prog.wait_for("CARDS:  1")
        prog.quit("M-x")
        with open(os.path.join(cwd, "WREN.WFL"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 208)
        self.assertEqual(data[0:32], b"Ada Lovelace".ljust(32))
        self.assertEqual(data[32:64], b"12 St James Square".ljust(32))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
