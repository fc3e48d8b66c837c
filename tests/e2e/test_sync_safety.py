#!/usr/bin/env python3
"""wflcards sync where things go wrong: bad files in the vdir, a run that would delete most
cards, a dry run, a card file another program is writing, and runs killed at random moments.

Usage: test_sync_safety.py WRENFD82 ... (wflcards is built beside wrenfd82)
"""
import fcntl
import os
import random
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sync_support  # noqa: E402
from sync_support import vcard  # noqa: E402

PEOPLE = [vcard("p%d" % i, "Person %d" % i, "%d;Person;;;" % i, "TEL:555-010%d" % i)
          for i in range(4)]


class SyncSafety(sync_support.SyncCase):
    def test_bad_files_are_skipped_one_line_each_and_the_rest_syncs(self):
        self.start_phone_book(*PEOPLE[:2])
        bad = {
            "latin1.vcf": ("not UTF-8", b"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x1\r\nFN:M\xfcller\r\n"
                                        b"END:VCARD\r\n"),
            "text.vcf": ("not a vCard", b"shopping list\r\n"),
            "two.vcf": ("holds 2 cards", PEOPLE[2] + PEOPLE[3]),
            "same-a.vcf": ("shares its UID", vcard("twin", "Twin A", "A;Twin;;;")),
            "same-b.vcf": ("shares its UID", vcard("twin", "Twin B", "B;Twin;;;")),
        }
        for name, (_, body) in bad.items():
            with open(os.path.join(self.vdir, name), "wb") as f:
                f.write(body)
        with open(os.path.join(self.vdir, "good.vcf"), "wb") as f:
            f.write(vcard("good", "Gil Good", "Good;Gil;;;"))
        self.modify("0, Person", city="Bath")
        r = self.sync(status=1)
        skipped = [line for line in r.stdout.splitlines() if line.startswith("skipped: ")]
        self.assertEqual(len(skipped), len(bad), r.stdout)
        for name, (why, _) in bad.items():
            self.assertTrue(any(name in line and why in line for line in skipped), (name, r.stdout))
        self.assertIn("Good, Gil", self.names())
        self.assertNotIn("Twin", " ".join(self.names()))
        self.assertIn("Bath", self.vdir_text()["p0.vcf"].decode())
        # The bad files are left as they were.
        for name, (_, body) in bad.items():
            self.assertEqual(self.vdir_text()[name], body)
        for name in bad:
            os.remove(os.path.join(self.vdir, name))
        self.sync()
        self.assertEqual(len(self.khard_names()), 3)

    def test_a_mass_delete_is_refused_unless_forced(self):
        self.start_phone_book(*PEOPLE)
        for i in range(3):
            self.server.delete("c%d.vcf" % i)
        self.sync()
        self.vdirsyncer("sync")
        stamps = self.stamps()
        r = self.sync(status=1)
        self.assertIn("would delete 3 of the 4 cards", r.stderr)
        self.assertEqual(self.stamps(), stamps)
        self.assertEqual(len(self.names()), 4)
        self.sync("--force-delete")
        self.assertEqual(self.names(), ["3, Person"])
        self.assertEqual(len(self.khard_names()), 1)

    def test_a_vdir_emptied_entirely_is_refused(self):
        self.start_phone_book(*PEOPLE[:1])
        for name in self.vdir_files_vcf():
            os.remove(os.path.join(self.vdir, name))
        r = self.sync(status=1)
        self.assertIn("would delete 1 of the 1 cards", r.stderr)
        self.assertEqual(len(self.names()), 1)

    def test_a_dry_run_prints_the_plan_and_changes_nothing(self):
        self.start_phone_book(*PEOPLE)
        self.server.put("c1.vcf", vcard("p1", "Person 1", "1;Person;;;", "TEL:555-0999"))
        self.server.delete("c2.vcf")
        self.server.put("new.vcf", vcard("n", "Nell New", "New;Nell;;;"))
        self.vdirsyncer("sync")
        self.modify("0, Person", address="2 Quay Street")
        self.add(name="Added, Ada")
        stamps = self.stamps()
        dry = self.sync("--dry-run")
        self.assertEqual(self.stamps(), stamps)
        self.assertIn("dry run, nothing changed", dry.stdout)
        real = self.sync()
        plan = lambda out: sorted(l for l in out.splitlines()
                                  if not l.startswith(("synced", "dry run")) and "(" not in l)
        self.assertEqual(plan(dry.stdout), plan(real.stdout))
        for expected in ("changed in the vdir: 0, Person: Address",
                         "changed in the card file: 1, Person: Phone 1",
                         "deleted from the card file: 2, Person",
                         "added to the card file: New, Nell"):
            self.assertIn(expected, dry.stdout)
        self.assertIn("added to the vdir: Added, Ada", dry.stdout)

    def test_a_card_file_being_written_by_another_program_is_left_alone(self):
        self.start_phone_book(*PEOPLE[:2])
        self.modify("0, Person", city="Bath")
        stamps = self.stamps()
        # The advisory lock the program holds on its open card file.
        with open(self.cards, "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            r = self.sync(status=1)
        self.assertIn("being written by another program", r.stderr)
        self.assertEqual(self.stamps(), stamps)
        self.sync()
        self.assertIn("Bath", self.vdir_text()["p0.vcf"].decode())

    def test_a_card_file_open_in_wrenfd82_is_left_alone(self):
        self.start_phone_book(*PEOPLE[:2])
        self.modify("0, Person", city="Bath")
        with open(os.path.join(self.root, "WREN.PRM"), "wb") as f:
            f.write(b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n'
                    + b'"",' * 5 + b'""\r\n')
        prog = self.ws.start(WRENFD82, self.root, env={"WRENFOLD_COM1": ""})
        try:
            prog.wait_for("PRESS ANY KEY TO CONTINUE")
            prog.send("Enter")
            prog.wait_for("CARDS:")
            # The program makes its file list once the first screen is out.
            prog.wait_until(lambda: os.path.exists(os.path.join(self.root, "WRENFILE")),
                            "the file list")
            stamps = self.stamps()
            r = self.sync(status=1)
            self.assertIn("being written by another program", r.stderr)
            self.assertEqual(self.stamps(), stamps)
            prog.send("M-x")
            self.assertEqual(prog.exit_status(), 0)
        finally:
            prog.close()
        self.sync()
        self.assertIn("Bath", self.vdir_text()["p0.vcf"].decode())

    def test_runs_killed_at_random_moments_lose_nothing_and_make_no_duplicate(self):
        # Enough cards that a run takes a while, changed on both sides.
        count = 1500
        body = b"".join(vcard("k%d" % i, "Kay %04d" % i, "%04d;Kay;;;" % i, "TEL:555-%04d" % i)
                        for i in range(count))
        with open(os.path.join(self.root, "in.vcf"), "wb") as f:
            f.write(body)
        self.wflcards("import", "in.vcf", self.cards)
        self.sync()
        records = self.records()
        for r in records[:200]:
            self.set_field(r, "city", "Wells")
        self.write_records(records)
        for i in range(200, 400):
            with open(os.path.join(self.vdir, "k%d.vcf" % i), "wb") as f:
                f.write(vcard("k%d" % i, "Kay %04d" % i, "%04d;Kay;;;" % i, "TEL:555-9%03d" % i))
        self.add(name="Zed, Zoe", phone1="555-7777")
        random.seed(30)
        killed = 0
        for attempt in range(12):
            child = subprocess.Popen([self.WFLCARDS, "sync", self.cards, self.vdir],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(random.uniform(0.0, 0.08))
            child.send_signal(signal.SIGKILL)
            if child.wait() == -signal.SIGKILL:
                killed += 1
        self.sync()
        again = self.sync()
        self.assertIn("added 0, changed 0, deleted 0", again.stdout)
        records = self.records()
        self.assertEqual(len(records), count + 1)
        names = [self.field(r, "name") for r in records]
        self.assertEqual(len(set(names)), len(names))
        by_name = {self.field(r, "name"): r for r in records}
        for i in range(count):
            r = by_name["%04d, Kay" % i]
            self.assertEqual(self.field(r, "city"), "Wells" if i < 200 else "")
            self.assertEqual(self.field(r, "phone1"),
                             "555-9%03d" % i if 200 <= i < 400 else "555-%04d" % i)
        files = self.vdir_text()
        self.assertEqual(len(files), count + 1, sorted(set(files) - {"k%d.vcf" % i for i in range(count)}))
        uids = [l for body in files.values() for l in body.decode().splitlines()
                if l.startswith("UID:")]
        self.assertEqual(len(set(uids)), count + 1)
        self.assertEqual(sum(b"Wells" in b for b in files.values()), 200)
        print("killed %d runs of 12 before they ended" % killed, file=sys.stderr)


WRENFD82 = None

if __name__ == "__main__":
    WRENFD82 = os.path.abspath(sys.argv[1])
    sync_support.SyncCase.WFLCARDS = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])),
                                                  "wflcards")
    unittest.main(argv=sys.argv[:1])
