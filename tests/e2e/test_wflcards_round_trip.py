#!/usr/bin/env python3
"""Contacts out of a card file and back: import, then export as vCard 4.0, 3.0, CSV and a vdir,
then import each again; the same cards, the same note files and the same UIDs come back, and
other readers (Python's vobject, khard on the vdir) see the source's values, scripts included.

Usage: test_wflcards_round_trip.py WRENFD82 ... (wflcards is built beside it)
"""
import csv
import os
import re
import subprocess
import sys
import unittest

try:
    import vobject
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    import vobject

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import workspace  # noqa: E402

WFLCARDS = None
RECORD = 208
UID_LINE = re.compile(rb"UID: (\S+)")

SOURCE = "\r\n".join([
    "BEGIN:VCARD", "VERSION:3.0", "UID:kim-lee-1", "N:Lee;Kim;;Dr.;PhD", "FN:Dr. Kim Lee PhD",
    "NICKNAME:Kimmy", "ORG:Lee Maps;Sales", "TITLE:Cartographer",
    "EMAIL:kim@example.org", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-03",
    "X-SKYPE:kim.lee", "NOTE:Met at the fair", "END:VCARD",
    # The note file holds twelve rows: the numbers and addresses on a card of their own.
    "BEGIN:VCARD", "VERSION:3.0", "UID:kim-lee-2", "N:Lee;Kim (work);;;",
    "ADR;TYPE=home:;;1 Mill Road;Bath;Somerset;BA1 1AA;United Kingdom",
    "ADR;TYPE=work:;;9 Quay Street;Bristol;;BS1 4DJ;United Kingdom",
    "TEL;TYPE=work:+1-418-656-9254;ext=102", "item1.TEL:555-0101",
    "item1.X-ABLabel:Grandma's phone", "TEL;TYPE=work,fax:555-0103", "END:VCARD",
    "BEGIN:VCARD", "VERSION:3.0", "N:\u738b;\u5c0f\u660e;;;", "FN:\u738b\u5c0f\u660e",
    "ADR:;;\u957f\u5b89\u8857 1;\u5317\u4eac;;100000;China", "TEL;TYPE=cell:+86 10 1234 5678",
    "END:VCARD",
    "BEGIN:VCARD", "VERSION:3.0", "N:Kierkegaard;S\u00f8ren;;;", "FN:S\u00f8ren Kierkegaard",
    "ADR;TYPE=home:;;Nytorv 2;K\u00f8benhavn;;1450;Denmark", "BDAY:1813-05-05",
    "END:VCARD",
    "BEGIN:VCARD", "VERSION:3.0", "ORG:Joe's Pizza", "TEL;TYPE=work:555-0150", "END:VCARD",
    "BEGIN:VCARD", "VERSION:3.0", "FN:Plain Card", "TEL:555-0160", "END:VCARD",
]) + "\r\n"

KHARD_CONFIG = """[addressbooks]
[[cards]]
path = {vdir}
"""


def card_file(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def cards_and_notes(directory, name):
    """Each card's fields and its note file's bytes, and the note files no card names."""
    out = []
    named = set()
    for r in card_file(os.path.join(directory, name)):
        note = r[196:208].rstrip(b" ").decode()
        text = b""
        if note:
            named.add(note)
            with open(os.path.join(directory, note), "rb") as f:
                text = f.read()
        out.append((r[:196], text))
    notes = {n for n in os.listdir(directory) if re.match(r"^\d\d-\d\d-\d\d\.\d+$", n)}
    return out, notes - named


class RoundTrip(unittest.TestCase):
    def setUp(self):
        self.dir = workspace(self, prefix="wren-round-trip-").path
        with open(os.path.join(self.dir, "source.vcf"), "w", encoding="utf-8", newline="") as f:
            f.write(SOURCE)

    def wflcards(self, *args, cwd=None, status=0):
        done = subprocess.run([WFLCARDS, *args], cwd=cwd or self.dir, capture_output=True,
                              timeout=60)
        self.assertEqual(done.returncode, status, done.stdout + done.stderr)
        return done

    def test_every_export_comes_back_with_the_same_cards_notes_and_uids(self):
        imported = self.wflcards("import", "source.vcf", "CARDS.WFL").stdout.decode()
        self.assertIn("read 6, added 6,", imported)
        self.wflcards("export", "CARDS.WFL", "first.vcf")
        cards, orphans = cards_and_notes(self.dir, "CARDS.WFL")
        self.assertEqual(orphans, set())
        # Every card has a UID now, in its note file; the source's own is kept.
        uids = [UID_LINE.search(note).group(1).decode() for _, note in cards]
        self.assertIn("kim-lee-1", uids)
        self.assertEqual(len(set(uids)), 6)
        os.mkdir(os.path.join(self.dir, "vdir"))
        self.wflcards("export", "--vdir", "vdir", "CARDS.WFL")
        for name, args in (("4.0", ["out.vcf"]), ("3.0", ["--vcard3", "out3.vcf"]),
                           ("csv", ["out.csv"]), ("vdir", None)):
            with self.subTest(export=name):
                if args:
                    self.wflcards("export", "CARDS.WFL", *args)
                    sources = [os.path.join(self.dir, args[-1])]
                else:
                    vdir = os.path.join(self.dir, "vdir")
                    sources = sorted(os.path.join(vdir, n) for n in os.listdir(vdir))
                    self.assertEqual(sorted(os.listdir(vdir)), sorted(u + ".vcf" for u in uids))
                back = os.path.join(self.dir, "back-" + name)
                os.mkdir(back)
                self.wflcards("import", *sources, "BACK.WFL", cwd=back)
                again, orphans = cards_and_notes(back, "BACK.WFL")
                self.assertEqual(orphans, set())
                self.assertEqual(sorted(again), sorted(cards))
        # A second export gives the same UIDs: nothing was written this time.
        self.wflcards("export", "CARDS.WFL", "second.vcf")
        with open(os.path.join(self.dir, "first.vcf"), encoding="utf-8") as f:
            first = f.read()
        with open(os.path.join(self.dir, "second.vcf"), encoding="utf-8") as f:
            self.assertEqual(f.read(), first)

    def test_other_readers_see_the_source_values(self):
        self.wflcards("import", "source.vcf", "CARDS.WFL")
        for version, args in (("4.0", []), ("3.0", ["--vcard3"])):
            with self.subTest(version=version):
                self.wflcards("export", *args, "CARDS.WFL", "out.vcf")
                with open(os.path.join(self.dir, "out.vcf"), encoding="utf-8") as f:
                    cards = {c.uid.value: c for c in vobject.readComponents(f.read())}
                self.assertEqual(len(cards), 6)
                kim = cards["kim-lee-1"]
                self.assertEqual(kim.fn.value, "Dr. Kim Lee PhD")
                self.assertEqual((kim.n.value.family, kim.n.value.given, kim.n.value.prefix,
                                  kim.n.value.suffix), ("Lee", "Kim", "Dr.", "PhD"))
                self.assertEqual(kim.nickname.value, "Kimmy")
                self.assertEqual(kim.org.value, ["Lee Maps", "Sales"])
                self.assertEqual(kim.bday.value, "--0203" if version == "4.0" else "1604-02-03")
                self.assertEqual(kim.contents["x-skype"][0].value, "kim.lee")
                kim = cards["kim-lee-2"]
                tels = {t.value: t for t in kim.contents["tel"]}
                want = "tel:+1-418-656-9254;ext=102" if version == "4.0" else "+1-418-656-9254;ext=102"
                self.assertIn(want, tels)
                self.assertEqual(sorted(w.lower() for w in tels["555-0103"].params["TYPE"]),
                                 ["fax", "work"])
                labels = [l.value for l in kim.contents.get("x-ablabel", [])]
                self.assertIn("Grandma's phone", labels)
                adrs = {a.value.street: a for a in kim.contents["adr"]}
                self.assertEqual(adrs["9 Quay Street"].value.country, "United Kingdom")
                self.assertEqual([w.lower() for w in adrs["9 Quay Street"].params["TYPE"]], ["work"])
                self.assertEqual(adrs["1 Mill Road"].value.country, "United Kingdom")
                by_name = {c.fn.value: c for c in cards.values()}
                wang = next(c for c in cards.values() if c.n.value.family == "\u738b")
                self.assertEqual(wang.n.value.given, "\u5c0f\u660e")
                self.assertEqual(wang.adr.value.street, "\u957f\u5b89\u8857 1")
                self.assertEqual(wang.adr.value.city, "\u5317\u4eac")
                soren = by_name["S\u00f8ren Kierkegaard"]
                self.assertEqual(soren.adr.value.city, "K\u00f8benhavn")
                self.assertEqual(soren.bday.value, "1813-05-05")
                self.assertIn("Joe's Pizza", by_name)

    def test_the_csv_export_gives_the_source_scripts(self):
        self.wflcards("import", "source.vcf", "CARDS.WFL")
        self.wflcards("export", "CARDS.WFL", "out.csv")
        with open(os.path.join(self.dir, "out.csv"), newline="", encoding="utf-8") as f:
            rows = {r["Name"]: r for r in csv.DictReader(f)}
        self.assertIn("\u738b, \u5c0f\u660e", rows)
        self.assertEqual(rows["\u738b, \u5c0f\u660e"]["City"], "\u5317\u4eac")
        self.assertEqual(rows["Kierkegaard, S\u00f8ren"]["City"], "K\u00f8benhavn")
        self.assertEqual(rows["Lee, Kim (work)"]["Phone 1"], "+1-418-656-9254;ext=102")
        for row in rows.values():
            self.assertNotIn("Original", row["Notes"])
            self.assertTrue(row["UID"])

    def test_khard_reads_every_card_of_the_vdir(self):
        self.wflcards("import", "source.vcf", "CARDS.WFL")
        vdir = os.path.join(self.dir, "vdir")
        os.mkdir(vdir)
        self.wflcards("export", "--vdir", "vdir", "CARDS.WFL")
        home = os.path.join(self.dir, "home")
        os.mkdir(home)
        config = os.path.join(self.dir, "khard.conf")
        with open(config, "w") as f:
            f.write(KHARD_CONFIG.format(vdir=vdir))
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        done = subprocess.run(["khard", "-c", config, "list", "--parsable"], env=env,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn(b"no UID", done.stderr)
        rows = [line.split("\t") for line in done.stdout.decode().splitlines()]
        names = sorted(r[1] for r in rows)
        self.assertEqual(len(rows), 6, done.stdout)
        self.assertIn("Kim Lee", " ".join(names))
        self.assertIn("\u5c0f\u660e \u738b", names)
        self.assertIn("S\u00f8ren Kierkegaard", names)
        self.assertIn("Joe's Pizza", names)


if __name__ == "__main__":
    WFLCARDS = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "wflcards")
    unittest.main(argv=sys.argv[:1])
