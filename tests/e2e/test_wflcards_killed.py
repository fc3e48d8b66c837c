#!/usr/bin/env python3
"""wflcards imports into an existing card file, killed at random moments: no card lost and no
orphan note.

Usage: test_wflcards_killed.py WRENFD82 DAT2WFL MAKE_DEMO (wflcards is built beside them)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from wflcards_files import *  # noqa: E402,F401,F403

WFLCARDS = None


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
