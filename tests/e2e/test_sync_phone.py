#!/usr/bin/env python3
"""wflcards sync against a real server: Radicale on loopback stands for the phone's server,
changed with HTTP PUT and DELETE as a phone changes it; vdirsyncer carries the vdir to it; the
card file is changed as the program changes it. Each scenario runs the chain the README gives
(wflcards sync, vdirsyncer sync, wflcards sync) and then looks at both sides, and khard lists
every card of the vdir.

Usage: test_sync_phone.py WRENFD82 ... (wflcards is built beside wrenfd82)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sync_support  # noqa: E402
from sync_support import vcard  # noqa: E402

KIM = vcard("kim-1", "Kim Lee", "Lee;Kim;;;", "TEL;TYPE=cell:555-0101")
ANN = vcard("ann-2", "Ann Cole", "Cole;Ann;;;", "TEL:555-0202")


class SyncScenarios(sync_support.SyncCase):
    def tearDown(self):
        # After every scenario khard reads the whole vdir.
        self.assertEqual(len(self.khard_names()), len(self.vdir_files_vcf()))
        super().tearDown()

    def server_text(self):
        return b"".join(sorted(self.server.items().values())).decode()

    def test_a_card_added_on_each_side(self):
        self.start_phone_book(KIM)
        self.server.put("ann.vcf", ANN)
        self.add(name="Cole, Bob", phone1="555-0303")
        self.chain()
        self.assertEqual(self.names(), ["Cole, Ann", "Cole, Bob", "Lee, Kim"])
        self.assertEqual(len(self.server.items()), 3)
        self.assertIn("FN:Bob Cole", self.server_text())
        self.assertEqual(self.khard_names(), ["Ann Cole", "Bob Cole", "Kim Lee"])

    def test_phone_changed_on_the_phone_and_address_in_wrenfold_both_kept(self):
        self.start_phone_book(KIM)
        self.server.put("c0.vcf", vcard("kim-1", "Kim Lee", "Lee;Kim;;;",
                                        "TEL;TYPE=cell:555-0199"))
        self.modify("Lee, Kim", address="1 Mill Road")
        self.chain()
        card = self.card("Lee, Kim")
        self.assertEqual(self.field(card, "phone1"), "555-0199")
        self.assertEqual(self.field(card, "address"), "1 Mill Road")
        server = self.server_text()
        self.assertIn("555-0199", server)
        self.assertIn("1 Mill Road", server)
        self.assertNotIn("555-0101", server)
        self.assertNotIn("on the phone", self.note("Lee, Kim"))

    def test_the_same_field_changed_on_both_sides(self):
        self.start_phone_book(KIM)
        self.server.put("c0.vcf", vcard("kim-1", "Kim Lee", "Lee;Kim;;;",
                                        "TEL;TYPE=cell:555-0199"))
        self.modify("Lee, Kim", phone1="555-0777")
        _, carried, _ = self.chain()
        # vdirsyncer met the card changed on both of its sides, and had wflcards merge it.
        self.assertIn("conflict: Lee, Kim: Phone 1", carried)
        card = self.card("Lee, Kim")
        self.assertEqual(self.field(card, "phone1"), "555-0777")
        self.assertIn("Phone 1 (on the phone): 555-0199", self.note("Lee, Kim"))
        server = self.server_text()
        self.assertIn("555-0777", server)
        self.assertNotIn("TEL;TYPE=cell:555-0199", server)

    def test_a_conflict_in_the_vdir_itself_goes_to_the_side_preferred(self):
        self.start_phone_book(KIM, ANN)
        # Edited in the vdir (as khard edits it) and in the card file, before any sync.
        for option, number, kept in (("--prefer=vdir", b"555-0111", "555-0111"),
                                     ("--prefer=wrenfold", b"555-0222", "555-0333")):
            path = os.path.join(self.vdir, "kim-1.vcf")
            with open(path, "rb") as f:
                text = f.read()
            with open(path, "wb") as f:
                f.write(text.replace(b"555-0101", number).replace(b"555-0111", number))
            self.modify("Lee, Kim", phone1="555-0333")
            out = self.sync(option).stdout
            self.assertIn("conflict: Lee, Kim: Phone 1", out)
            self.assertEqual(self.field(self.card("Lee, Kim"), "phone1"), kept)
            self.assertIn(kept, self.vdir_text()["kim-1.vcf"].decode())
            self.assertNotIn("on the phone", self.note("Lee, Kim"))
            self.modify("Lee, Kim", phone1="555-0111")
            self.sync()

    def test_deleted_on_the_phone_while_changed_in_wrenfold_comes_back(self):
        self.start_phone_book(KIM, ANN)
        self.server.delete("c0.vcf")
        self.modify("Lee, Kim", city="Bath")
        self.chain()
        self.vdirsyncer("sync")
        self.assertEqual(self.names(), ["Cole, Ann", "Lee, Kim"])
        self.assertIn("Bath", self.server_text())

    def test_deleted_in_wrenfold_while_changed_on_the_phone_comes_back(self):
        self.start_phone_book(KIM, ANN)
        self.remove("Lee, Kim")
        self.server.put("c0.vcf", vcard("kim-1", "Kim Lee", "Lee;Kim;;;",
                                        "TEL;TYPE=cell:555-0199"))
        self.chain()
        self.assertEqual(self.names(), ["Cole, Ann", "Lee, Kim"])
        self.assertEqual(self.field(self.card("Lee, Kim"), "phone1"), "555-0199")

    def test_deleted_on_one_side_unchanged_on_the_other_goes(self):
        self.start_phone_book(KIM, ANN, vcard("cy-3", "Cy Dunn", "Dunn;Cy;;;"))
        self.server.delete("c0.vcf")
        self.remove("Cole, Ann")
        self.chain()
        self.vdirsyncer("sync")
        self.assertEqual(self.names(), ["Dunn, Cy"])
        self.assertEqual(list(self.server.items()), ["c2.vcf"])
        # The deleted cards' note files went with them.
        notes = [n for n in os.listdir(self.root) if n[:2].isdigit()]
        self.assertEqual(len(notes), 1)

    def test_a_name_the_card_file_cannot_hold_exactly_is_never_uploaded(self):
        long_latin = "Maximiliane Konstantinopoulou-Fitzgerald"
        cyrillic = vcard("ivan-4", "Иван Петров", "Петров;Иван;;;", "TEL:555-0404")
        latin = vcard("max-5", long_latin, "Konstantinopoulou-Fitzgerald;Maximiliane;;;")
        self.start_phone_book(cyrillic, latin)
        before = self.server.items()
        first, carried, second = self.chain()
        self.assertNotIn("changed in", first + second)
        self.assertNotIn("Copying", carried)
        self.assertNotIn("Updating", carried)
        self.assertEqual(self.server.items(), before)
        self.assertIn("Петров", self.server_text())

    def test_a_photo_and_x_properties_survive_a_change_in_wrenfold(self):
        photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + "QUJD" * 40
        folded = photo[:75] + "\r\n " + photo[75:]
        body = vcard("kim-1", "Kim Lee", "Lee;Kim;;;", "TEL;TYPE=cell:555-0101", folded,
                     "X-PHONE-RING:bells", "item1.X-ABLABEL:Friend")
        self.start_phone_book(body)
        [name] = self.vdir_files_vcf()
        before = self.vdir_text()[name]
        self.modify("Lee, Kim", zip="BA1 1AA")
        self.sync()
        after = self.vdir_text()[name]
        # One line added, every other byte as the server sent it.
        added = [line for line in after.split(b"\n") if b"BA1 1AA" in line]
        self.assertEqual(len(added), 1)
        self.assertEqual(after.replace(added[0] + b"\n", b""), before)
        self.vdirsyncer("sync")
        self.sync()
        server = self.server_text().replace("\r\n ", "").replace("\n ", "")
        self.assertIn("BA1 1AA", server)
        self.assertIn(photo, server)
        self.assertIn("X-PHONE-RING:bells", server)
        self.assertIn("item1.X-ABLABEL:Friend", server)
        self.assertIn("TEL;TYPE=cell:555-0101", server)

    def test_a_second_run_changes_nothing(self):
        self.start_phone_book(KIM, ANN)
        self.add(name="Cole, Bob", phone1="555-0303")
        self.chain()
        self.vdirsyncer("sync")
        stamps = self.stamps()
        server = self.server.items()
        first, carried, second = self.chain()
        self.assertEqual(self.stamps(), stamps)
        self.assertEqual(self.server.items(), server)
        for word in ("Copying", "Updating", "Deleting"):
            self.assertNotIn(word, carried)
        self.assertIn("added 0, changed 0, deleted 0", first)


if __name__ == "__main__":
    sync_support.SyncCase.WFLCARDS = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "wflcards")
    unittest.main(argv=sys.argv[:1])
