#!/usr/bin/env python3
"""wflcards export and import: every property of a contact survives a vCard round trip, and the CSV
export reads as CSV and back.

Usage: test_wflcards_interchange.py WRENFD82 DAT2WFL MAKE_DEMO (wflcards is built beside them)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from wflcards_files import *  # noqa: E402,F401,F403

WFLCARDS = None


class Interchange(unittest.TestCase):
    """Exports read by other readers: vCard by vobject, CSV by Python's csv module."""

    def setUp(self):
        self.dir = workspace(self, prefix="wren-wflcards-").path
        with open(os.path.join(self.dir, "kim.vcf"), "w", newline="") as f:
            f.write(EVERYTHING)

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


if __name__ == "__main__":
    WFLCARDS = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "wflcards")
    unittest.main(argv=sys.argv[:1])
