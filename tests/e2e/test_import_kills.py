#!/usr/bin/env python3
"""Imports killed at random moments, every contact with a note file: the next start of
wrenfd82, or the next run of wflcards, finds the old card file with no new note file or the
new one with every note it names in place; no card names a missing note, no note is left that
no card names, and nothing is left in the import's private directory.

Usage: test_import_kills.py WRENFD82 ... (wflcards is built beside it)
"""
# ctest shares: 2
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, my_share, workspace  # noqa: E402

WRENFD82 = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
WFLCARDS = os.path.join(os.path.dirname(WRENFD82), "wflcards") if WRENFD82 else None
RECORD = 208
NOTE_NAME = re.compile(r"^\d\d-\d\d-\d\d\.\d{1,3}$")
SETTINGS = (b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n' + b'"",' * 5
            + b'""\r\n')
CONTACTS = 4000
OLD = 40


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class KilledImports(unittest.TestCase):
    # Ten kills, each at a moment of its own.
    runs = my_share(range(10))

    def setUp(self):
        self.ws = workspace(self, prefix="wren-import-kills-")
        self.dir = self.ws.path
        with open(os.path.join(self.dir, "many.vcf"), "w", newline="") as f:
            for n in range(CONTACTS):
                f.write("BEGIN:VCARD\r\nN:Person;%05d\r\nTEL:555-%05d\r\nEMAIL:p%d@example.org"
                        "\r\nEND:VCARD\r\n" % (n, n, n))
        with open(os.path.join(self.dir, "old.vcf"), "w", newline="") as f:
            for n in range(OLD):
                f.write("BEGIN:VCARD\r\nFN:Old %d\r\nEMAIL:old%d@example.org\r\nEND:VCARD\r\n"
                        % (n, n))
        open(os.path.join(self.dir, "none.vcf"), "w").close()

    def fresh(self):
        """WREN.WFL of the old cards, each with its note file, and WREN.PRM naming it."""
        for name in os.listdir(self.dir):
            path = os.path.join(self.dir, name)
            if not name.endswith(".vcf"):
                shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)
        with open(os.path.join(self.dir, "WREN.PRM"), "wb") as f:
            f.write(SETTINGS)
        subprocess.run([WFLCARDS, "import", "old.vcf", "WREN.WFL"], cwd=self.dir, check=True,
                       capture_output=True)

    def start_and_quit_wrenfd82(self):
        prog = self.ws.start(WRENFD82, self.dir, env={"WRENFOLD_COM1": ""})
        try:
            prog.wait_for("PRESS ANY KEY TO CONTINUE")
            prog.send("Enter")
            prog.wait_for("CARDS:")
            prog.send("M-x")
            self.assertEqual(prog.exit_status(), 0)
        finally:
            prog.close()
        for name in os.listdir(self.dir):
            if name.startswith(".exit-status-"):
                os.unlink(os.path.join(self.dir, name))

    def check(self):
        cards = records(os.path.join(self.dir, "WREN.WFL"))
        self.assertIn(len(cards), (OLD, OLD + CONTACTS))
        named = set()
        for r in cards:
            name = r[196:208].rstrip(b" ").decode()
            self.assertTrue(name, r[:32])
            self.assertNotIn(name, named)
            named.add(name)
            # Never a card whose note is not there, or is another's.
            with open(os.path.join(self.dir, name), "rb") as f:
                email = f.read().split(b"E-mail: ")[1].split(b" ")[0]
            key = r[:32].rstrip(b" ")
            want = (b"old%s@" % key[4:] if key.startswith(b"Old ")
                    else b"p%d@" % int(key.split(b", ")[1]))
            self.assertTrue(email.startswith(want), (key, email))
        on_disk = {n for n in os.listdir(self.dir) if NOTE_NAME.match(n)}
        self.assertEqual(on_disk, named)  # no orphan
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [])
        return len(cards)

    def test_the_next_start_of_either_program_finishes_or_undoes_the_import(self):
        self.fresh()
        started = time.monotonic()
        subprocess.run([WFLCARDS, "import", "many.vcf", "WREN.WFL"], cwd=self.dir, check=True,
                       capture_output=True)
        whole = time.monotonic() - started
        self.assertEqual(self.check(), OLD + CONTACTS)
        for run in self.runs:
            rng = random.Random(28 + run)
            with self.subTest(run=run):
                self.fresh()
                child = subprocess.Popen([WFLCARDS, "import", "many.vcf", "WREN.WFL"],
                                         cwd=self.dir, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                # Late in the run most often: the notes are moved in after the card file.
                time.sleep(whole * rng.choice((rng.uniform(0, 1.1), rng.uniform(0.7, 1.05))))
                child.send_signal(signal.SIGKILL)
                child.wait()
                if run % 2 == 0:
                    self.start_and_quit_wrenfd82()
                else:
                    done = subprocess.run([WFLCARDS, "import", "none.vcf", "WREN.WFL"],
                                          cwd=self.dir, capture_output=True)
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.check()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
