"""What the runs of wflcards share: contacts as vCards, the card file and note files an import
leaves, read back, and the imports killed at random moments (two files of seven kills each, so
that each runs in a few seconds)."""
import csv
import io
import os
import pty
import random
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

from tmux_harness import workspace

try:
    import vobject
except ImportError:
    # Debian's python3-vobject, for a Python that does not look where Debian puts it.
    sys.path.append("/usr/lib/python3/dist-packages")
    import vobject

RECORD = 208
NOTE_NAME = re.compile(r"^\d\d-\d\d-\d\d\.\d{1,3}$")

# Two of the notepad's rows, so that the labelled lines fit beside it.
LONG_NOTE = ("Met at the spring fair in the old town hall, where she ran the stall of second "
             "hand maps. Wants the 1921 survey; call before noon.")
# A contact with every property a card keeps somewhere: the card's fields, and the rest in
# its note file.
EVERYTHING = "\r\n".join([
    "BEGIN:VCARD", "VERSION:3.0", "N:Lee;Kim;;;", "FN:Kim Lee",
    "ADR;TYPE=home:;;1 Mill Road;Bath;Somerset;BA1 1AA;",
    "ADR;TYPE=work:;;9 Quay Street;Bristol;;BS1 4DJ;",
    "TEL;TYPE=cell,pref:+44 7700 900123", "TEL;TYPE=work:+44 117 496 0001",
    "TEL;TYPE=fax:+44 117 496 0002", "EMAIL:kim@example.org", "EMAIL:kim.lee@example.com",
    "ORG:Lee Maps", "TITLE:Cartographer", "BDAY:1980-04-01", "URL:https://maps.example.org/",
    "NOTE:" + LONG_NOTE, "END:VCARD", ""])


def vcards(count):
    return "".join("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %05d\r\nTEL:555-%05d\r\nEND:VCARD\r\n"
                   % (n, n) for n in range(count)).encode()


def card_file(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def note_name(record):
    return record[196:208].rstrip(b" ").decode()


def notes_of(directory, records):
    out = []
    for r in records:
        name = note_name(r)
        with open(os.path.join(directory, name), "rb") if name else io.BytesIO() as f:
            out.append(f.read())
    return out


class KilledImports(unittest.TestCase):
    """Imports into an existing card file killed at random moments: after each, the next
    import finds the old cards or the old and the new, every note file named by its card
    and none named by no card."""

    CONTACTS = 4000
    # Set by the file that runs them: the program, and which of the kills (each with a
    # moment of its own).
    wflcards = None
    runs = range(0)

    def setUp(self):
        self.dir = workspace(self, prefix="wren-wflcards-kill-").path
        with open(os.path.join(self.dir, "many.vcf"), "w", newline="") as f:
            for n in range(self.CONTACTS):
                f.write("BEGIN:VCARD\r\nN:Person;%05d\r\nTEL:555-%05d\r\nEMAIL:p%d@example.org"
                        "\r\nNOTE:%s\r\nEND:VCARD\r\n" % (n, n, n, LONG_NOTE))
        with open(os.path.join(self.dir, "old.vcf"), "w", newline="") as f:
            for n in range(50):
                f.write("BEGIN:VCARD\r\nFN:Old %d\r\nNOTE:%s\r\nEND:VCARD\r\n" % (n, LONG_NOTE))
        open(os.path.join(self.dir, "none.vcf"), "w").close()

    def fresh(self):
        """A card file of the 50 old cards and their notes, alone in the directory."""
        for name in os.listdir(self.dir):
            path = os.path.join(self.dir, name)
            if name.endswith(".vcf"):
                continue
            shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)
        subprocess.run([self.wflcards, "import", "old.vcf", "LIST.WFL"], cwd=self.dir, check=True,
                       capture_output=True)

    def check(self, allowed):
        records = card_file(os.path.join(self.dir, "LIST.WFL"))
        self.assertIn(len(records), allowed)
        named = set()
        for r in records:
            name = note_name(r)
            self.assertTrue(name, r[:32])
            self.assertNotIn(name, named)
            named.add(name)
            with open(os.path.join(self.dir, name), "rb") as f:
                self.assertTrue(f.read().startswith(LONG_NOTE[:70].encode()))
        on_disk = {n for n in os.listdir(self.dir) if NOTE_NAME.match(n)}
        self.assertEqual(on_disk, named)
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [])

    def kill_imports(self):
        self.fresh()
        started = time.monotonic()
        subprocess.run([self.wflcards, "import", "many.vcf", "LIST.WFL"], cwd=self.dir, check=True,
                       capture_output=True)
        whole = time.monotonic() - started
        for run in self.runs:
            rng = random.Random(22 + run)
            with self.subTest(run=run):
                self.fresh()
                child = subprocess.Popen([self.wflcards, "import", "many.vcf", "LIST.WFL"],
                                         cwd=self.dir, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0, whole * 1.1))
                child.send_signal(signal.SIGKILL)
                child.wait()
                done = subprocess.run([self.wflcards, "import", "none.vcf", "LIST.WFL"],
                                      cwd=self.dir, capture_output=True)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.check({50, 50 + self.CONTACTS})
