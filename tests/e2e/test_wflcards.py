#!/usr/bin/env python3
"""wflcards as scripts and users meet it: the real binary, its output, its exit status, and
the progress line that only a terminal sees.

Usage: test_wflcards.py WRENFD82 DAT2WFL MAKE_DEMO (wflcards is built beside them)
"""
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
import tempfile
import time
import unittest

try:
    import vobject
except ImportError:
    # Debian's python3-vobject, for a Python that does not look where Debian puts it.
    sys.path.append("/usr/lib/python3/dist-packages")
    import vobject

WFLCARDS = None
RECORD = 208
NOTE_NAME = re.compile(r"^\d\d-\d\d-\d\d\.\d{1,3}$")

# A contact with every property a card keeps somewhere: the card's fields, and the rest in
# its note file.
# Two of the notepad's rows, so that the labelled lines fit beside it.
LONG_NOTE = ("Met at the spring fair in the old town hall, where she ran the stall of second "
             "hand maps. Wants the 1921 survey; call before noon.")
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


class Wflcards(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wren-wflcards-")
        with open(os.path.join(self.dir, "people.vcf"), "wb") as f:
            f.write(vcards(3000))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_piped(self, *args):
        return subprocess.run([WFLCARDS, *args], cwd=self.dir, capture_output=True, timeout=60)

    def run_on_terminal(self, *args):
        """Runs with all three standard streams on a terminal; returns what it showed."""
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.dir)
            os.execv(WFLCARDS, [WFLCARDS, *args])
        shown = b""
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        return os.waitstatus_to_exitcode(status), shown

    def test_progress_only_on_a_terminal(self):
        status, shown = self.run_on_terminal("import", "people.vcf", "ON.WFL")
        self.assertEqual(status, 0)
        self.assertIn(b"3000 contacts read", shown)
        self.assertIn(b"read 3000, added 3000,", shown)

        piped = self.run_piped("import", "people.vcf", "OFF.WFL")
        self.assertEqual(piped.returncode, 0)
        self.assertEqual(piped.stderr, b"")
        self.assertTrue(piped.stdout.startswith(b"read 3000, added 3000, skipped as duplicates 0"))
        with open(os.path.join(self.dir, "ON.WFL"), "rb") as a, \
                open(os.path.join(self.dir, "OFF.WFL"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_exit_status_of_each_command(self):
        self.assertEqual(self.run_piped("import", "people.vcf", "LIST.WFL").returncode, 0)
        # The same contacts again are all duplicates.
        again = self.run_piped("import", "people.vcf", "LIST.WFL")
        self.assertEqual(again.returncode, 1)
        self.assertIn(b"skipped as duplicates 3000", again.stdout)
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "LIST.WFL")), 3000 * 208)
        self.assertEqual(self.run_piped("import", "missing.vcf", "LIST.WFL").returncode, 2)
        self.assertEqual(self.run_piped("export", "LIST.WFL", "out.csv").returncode, 0)
        query = self.run_piped("query", "person 0299", "LIST.WFL")
        expected = b"".join(b"Person 0299%d\t555-0299%d\t\n" % (k, k) for k in range(10))
        self.assertEqual((query.returncode, query.stdout), (0, expected))
        self.assertEqual(self.run_piped("query", "nobody", "LIST.WFL").returncode, 1)
        self.assertEqual(self.run_piped().returncode, 2)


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


class Interchange(unittest.TestCase):
    """Exports read by other readers: vCard by vobject, CSV by Python's csv module."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wren-wflcards-")
        with open(os.path.join(self.dir, "kim.vcf"), "w", newline="") as f:
            f.write(EVERYTHING)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def wflcards(self, *args, status=0):
        done = subprocess.run([WFLCARDS, *args], cwd=self.dir, capture_output=True, timeout=60)
        self.assertEqual(done.returncode, status, done.stdout + done.stderr)
        return done.stdout.decode()

    def test_every_property_survives_export_and_import(self):
        self.wflcards("import", "kim.vcf", "KIM.WFL")
        first = card_file(os.path.join(self.dir, "KIM.WFL"))
        self.assertEqual(len(first), 1)
        self.assertEqual(first[0][:32].rstrip(), b"Lee, Kim")
        # Judged on the name as stored, the same source again adds nothing.
        again = self.wflcards("import", "kim.vcf", "KIM.WFL", status=1)
        self.assertIn("added 0, skipped as duplicates 1,", again)
        self.assertEqual(card_file(os.path.join(self.dir, "KIM.WFL")), first)
        for version, args in (("4.0", []), ("3.0", ["--vcard3"])):
            with self.subTest(version=version):
                self.wflcards("export", *args, "KIM.WFL", "out.vcf")
                with open(os.path.join(self.dir, "out.vcf"), encoding="utf-8") as f:
                    text = f.read()
                card = vobject.readOne(text)
                self.assertEqual(card.version.value, version)
                self.assertEqual(card.fn.value, "Kim Lee")
                self.assertEqual((card.n.value.family, card.n.value.given), ("Lee", "Kim"))
                tels = [(t.value, sorted(w.lower() for w in t.params.get("TYPE", [])
                                         if w.lower() != "pref"))
                        for t in card.contents["tel"]]
                self.assertEqual(tels, [("+44 7700 900123", ["cell"]),
                                        ("+44 117 496 0001", ["work"]),
                                        ("+44 117 496 0002", ["fax"])])
                self.assertEqual([e.value for e in card.contents["email"]],
                                 ["kim@example.org", "kim.lee@example.com"])
                self.assertEqual(card.org.value, ["Lee Maps"])
                self.assertEqual(card.title.value, "Cartographer")
                self.assertEqual(card.bday.value, "1980-04-01")
                self.assertEqual(card.url.value, "https://maps.example.org/")
                self.assertEqual(card.note.value, LONG_NOTE)
                addresses = sorted((a.value.street, a.value.city, a.value.code)
                                   for a in card.contents["adr"])
                self.assertEqual(addresses, [("1 Mill Road", "Bath", "BA1 1AA"),
                                             ("9 Quay Street", "Bristol", "BS1 4DJ")])
                # Read back, the same card and the same note.
                back = "BACK%s.WFL" % version[0]
                self.wflcards("import", "out.vcf", back)
                again = card_file(os.path.join(self.dir, back))
                self.assertEqual([r[:196] for r in again], [r[:196] for r in first])
                self.assertEqual(notes_of(self.dir, again), notes_of(self.dir, first))

    def test_csv_export_reads_as_csv_and_back(self):
        self.wflcards("import", "kim.vcf", "KIM.WFL")
        self.wflcards("export", "KIM.WFL", "out.csv")
        with open(os.path.join(self.dir, "out.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 1)
        row = rows[0]
        self.assertEqual(row["Name"], "Lee, Kim")
        self.assertEqual(row["Phone 1"], "+44 7700 900123")
        self.assertEqual(row["E-mail"], "kim@example.org ::: kim.lee@example.com")
        self.assertEqual((row["Organisation"], row["Title"], row["Birthday"], row["Web"]),
                         ("Lee Maps", "Cartographer", "1980-04-01", "https://maps.example.org/"))
        self.assertTrue(row["Notes"].startswith(LONG_NOTE + "\n"))
        self.assertIn("Phone (fax): +44 117 496 0002", row["Notes"].splitlines())
        self.wflcards("import", "out.csv", "BACK.WFL")
        first = card_file(os.path.join(self.dir, "KIM.WFL"))
        again = card_file(os.path.join(self.dir, "BACK.WFL"))
        self.assertEqual([r[:196] for r in again], [r[:196] for r in first])
        self.assertEqual(notes_of(self.dir, again), notes_of(self.dir, first))


class KilledImports(unittest.TestCase):
    """Imports into an existing card file killed at random moments: after each, the next
    import finds the old cards or the old and the new, every note file named by its card
    and none named by no card."""

    CONTACTS = 8000

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wren-wflcards-kill-")
        with open(os.path.join(self.dir, "many.vcf"), "w", newline="") as f:
            for n in range(self.CONTACTS):
                f.write("BEGIN:VCARD\r\nN:Person;%05d\r\nTEL:555-%05d\r\nEMAIL:p%d@example.org"
                        "\r\nNOTE:%s\r\nEND:VCARD\r\n" % (n, n, n, LONG_NOTE))
        with open(os.path.join(self.dir, "old.vcf"), "w", newline="") as f:
            for n in range(50):
                f.write("BEGIN:VCARD\r\nFN:Old %d\r\nNOTE:%s\r\nEND:VCARD\r\n" % (n, LONG_NOTE))
        open(os.path.join(self.dir, "none.vcf"), "w").close()

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def fresh(self):
        """A card file of the 50 old cards and their notes, alone in the directory."""
        for name in os.listdir(self.dir):
            path = os.path.join(self.dir, name)
            if name.endswith(".vcf"):
                continue
            shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)
        subprocess.run([WFLCARDS, "import", "old.vcf", "LIST.WFL"], cwd=self.dir, check=True,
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

    def test_no_card_lost_and_no_orphan_note(self):
        self.fresh()
        started = time.monotonic()
        subprocess.run([WFLCARDS, "import", "many.vcf", "LIST.WFL"], cwd=self.dir, check=True,
                       capture_output=True)
        whole = time.monotonic() - started
        rng = random.Random(22)
        for run in range(14):
            with self.subTest(run=run):
                self.fresh()
                child = subprocess.Popen([WFLCARDS, "import", "many.vcf", "LIST.WFL"],
                                         cwd=self.dir, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0, whole * 1.1))
                child.send_signal(signal.SIGKILL)
                child.wait()
                done = subprocess.run([WFLCARDS, "import", "none.vcf", "LIST.WFL"],
                                      cwd=self.dir, capture_output=True)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.check({50, 50 + self.CONTACTS})


if __name__ == "__main__":
    WFLCARDS = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "wflcards")
    unittest.main(argv=sys.argv[:1])
