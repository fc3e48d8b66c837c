#!/usr/bin/env python3
"""dat2wfl as a user meets it: the real binary in an 80 x 25 tmux pane.

Usage: test_dat2wfl.py WRENFD82 DAT2WFL MAKE_DEMO
"""
import os
import shlex
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import workspace  # noqa: E402

DAT2WFL = None


def old_record(name):
    """One record of the old 151-byte layout."""
    fields = [(name, 30), (name + " Street", 30), ("Springfield", 15), ("IL 62701", 8),
              ("555-0100", 14), ("555-0199", 14), ("met " + name, 40)]
    return b"".join(text.encode("ascii").ljust(width)[:width] for text, width in fields)


def card_record(name):
    """What old_record(name) becomes in the 208-byte layout."""
    fields = [(name, 32), (name + " Street", 32), ("Springfield", 26), ("IL", 20), ("62701", 10),
              ("555-0100", 18), ("555-0199", 18), ("met " + name, 40), ("", 12)]
    return b"".join(text.encode("ascii").ljust(width)[:width] for text, width in fields)


class Pane:
    """One 80 x 25 pane of a tmux server of our own running a shell command."""

    def __init__(self, ws, command, alternate_screen=True):
        options = () if alternate_screen else ("set -wg alternate-screen off",)
        self.prog = ws.start(command, options=options)

    def screen(self):
        return self.prog.screen().split("\n")

    def wait_for(self, text, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            rows = self.screen()
            if any(text in row for row in rows):
                return rows
            time.sleep(0.05)
        raise AssertionError("%r never appeared; the pane shows:\n%s"
                             % (text, "\n".join(self.screen())))

    def type(self, text):
        self.prog.send("-l", text)
        self.prog.send("Enter")


def wait_for_file(path, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            with open(path) as f:
                return f.read()
        time.sleep(0.05)
    raise AssertionError("%s never written" % path)


class WithoutTerminal(unittest.TestCase):
    def test_refuses_when_not_on_a_terminal(self):
        run = subprocess.run([DAT2WFL], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(run.returncode, 2)
        self.assertIn(b"terminal", run.stderr)


@unittest.skipUnless(shutil.which("tmux"), "tmux not found")
class InTmux(unittest.TestCase):
    def setUp(self):
        self.ws = workspace(self, prefix="wren-e2e-dat2wfl-")
        self.dir = self.ws.path

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, alternate_screen=True):
        # The terminal settings before and after tell whether the program put them back.
        command = ("stty -g > stty.before; %s 2> stderr.txt; echo $? > status.txt; "
                   "stty -g > stty.after" % shlex.quote(DAT2WFL))
        self.pane = Pane(self.ws, command, alternate_screen)

    # The pane shows the user's own screen once the program has left its alternate screen:
    # the prompt and the count must have been left there.
    def test_converts_a_list_showing_prompt_and_progress(self):
        names = ["Ann Archer", "Bob Brown", "Cy Clay"]
        with open(self.path("MYLIST.DAT"), "wb") as f:
            f.write(b"".join(old_record(n) for n in names) + b"\x1a")
        self.start()
        rows = self.pane.wait_for("Enter Data FileName.Ext")
        self.assertEqual(rows[0].rstrip(), "Enter Data FileName.Ext")
        self.pane.type("MYLIST.XYZ")
        self.assertEqual(wait_for_file(self.path("status.txt")).strip(), "0")
        rows = self.pane.screen()
        self.assertEqual(rows[0].rstrip(), "Enter Data FileName.Ext  MYLIST.XYZ")
        self.assertEqual(rows[2].rstrip(), "RECORD:   3    TRANSFERRED")
        with open(self.path("MYLIST.WFL"), "rb") as f:
            self.assertEqual(f.read(), b"".join(card_record(n) for n in names))
        with open(self.path("stderr.txt")) as f:
            self.assertEqual(f.read(), "")
        self.assertEqual(wait_for_file(self.path("stty.after")),
                         wait_for_file(self.path("stty.before")))

    def test_without_an_alternate_screen_the_rows_are_not_overprinted(self):
        with open(self.path("MYLIST.DAT"), "wb") as f:
            f.write(old_record("Ann Archer"))
        self.start(alternate_screen=False)
        self.pane.wait_for("Enter Data FileName.Ext")
        self.pane.type("MYLIST")
        self.assertEqual(wait_for_file(self.path("status.txt")).strip(), "0")
        rows = [row.rstrip() for row in self.pane.screen()]
        shown = ["Enter Data FileName.Ext  MYLIST", "", "RECORD:   1    TRANSFERRED"]
        self.assertEqual(rows[0:3], shown)
        self.assertEqual(rows[3:6], shown)

    def test_file_error_ends_with_one_line_naming_the_file(self):
        with open(self.path("FULL.DAT"), "wb") as f:
            f.write(old_record("Ann Archer"))
        # A directory in the card file's place: the new file cannot be put there.
        os.mkdir(self.path("FULL.WFL"))
        self.start()
        self.pane.wait_for("Enter Data FileName.Ext")
        self.pane.type("FULL")
        self.assertEqual(wait_for_file(self.path("status.txt")).strip(), "1")
        message = wait_for_file(self.path("stderr.txt"))
        self.assertTrue(message.startswith("dat2wfl: "), message)
        self.assertIn("FULL.WFL", message)
        self.assertEqual(message.count("\n"), 1, message)
        self.assertEqual(wait_for_file(self.path("stty.after")),
                         wait_for_file(self.path("stty.before")))
        # Nothing half-written is left beside it.
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n.startswith("FULL")),
                         ["FULL.DAT", "FULL.WFL"])

    def test_missing_list_says_file_not_found_and_makes_nothing(self):
        self.start()
        self.pane.wait_for("Enter Data FileName.Ext")
        self.pane.type("NOLIST")
        rows = self.pane.wait_for("FILE NOT FOUND")
        self.assertEqual(rows[2].rstrip(), "FILE NOT FOUND")
        self.assertEqual(wait_for_file(self.path("status.txt")).strip(), "1")
        self.assertFalse(os.path.exists(self.path("NOLIST.DAT")))
        self.assertFalse(os.path.exists(self.path("NOLIST.WFL")))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    DAT2WFL = os.path.abspath(sys.argv[2])
    if not shutil.which("tmux"):
        print("test_dat2wfl: tmux not found; the terminal tests are skipped")
    unittest.main(argv=sys.argv[:1], verbosity=2)
