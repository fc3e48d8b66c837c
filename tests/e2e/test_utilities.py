"""The utilities of wrenfd82 run for real in tmux: calendar, notepad, area codes, parameters,
the shell and the Wilbox menu."""
import calendar
import datetime
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)

NOTE_NAME = re.compile(r"^\d\d-\d\d-\d\d\.\d{1,3}$")


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class Utilities(unittest.TestCase):
    def setUp(self):
        self.ws = workspace(self)
        self.demo = self.ws.join("demo")
        self.home = self.ws.join("home")
        os.mkdir(self.home)
        subprocess.run([MAKE_DEMO, self.demo], check=True)
        self.prog = None

    def start(self, shell="/bin/sh"):
        env = {"WRENFOLD_COM1": "", "SHELL": shell, "HOME": self.home, "ENV": ""}
        self.prog = self.ws.start(WRENFD82, self.demo, env=env)
        self.prog.wait_for("PRESS ANY KEY TO CONTINUE")
        self.prog.send("Enter")
        self.prog.wait_for("CARDS:  12")
        return self.prog

    def rows(self):
        return self.prog.screen().splitlines()

    def quit(self):
        self.prog.quit("M-x")

    def test_calendar_opens_steps_and_puts_the_screen_back(self):
        prog = self.start()
        before = self.rows()
        prog.send("C-c")
        prog.wait_at(8, 36, " Calendar ")
        today = datetime.date.today()
        title = f"{calendar.month_name[today.month]}, {today.year}"
        prog.wait_at(10, (82 - len(title)) // 2, title)
        self.assertIn("Su    M   Tu    W   Th    F   Sa", self.rows()[11])
        prog.send("Left")
        title = f"{calendar.month_name[today.month]}, {today.year - 1}"
        prog.wait_at(10, (82 - len(title)) // 2, title)
        prog.send("Escape")
        prog.wait_at(8, 1, before[7][:50])
        self.assertEqual(self.rows()[7:21], before[7:21])
        self.quit()

    def test_note_typed_saved_reopened_and_deleted(self):
        prog = self.start()
        prog.send("C-n")
        prog.wait_for("Delete Note")
        prog.send("-l", "Bring the maps on Sunday")
        prog.send("C-s")
        prog.send("Escape")
        prog.wait_for("CARDS:  12")
        def note_files():
            return [n for n in os.listdir(self.demo) if NOTE_NAME.match(n)]
        prog.wait_until(note_files, "no note file was written")
        notes = note_files()
        self.assertEqual(len(notes), 1)
        with open(os.path.join(self.demo, notes[0]), "rb") as f:
            self.assertEqual(f.read(), b"Bring the maps on Sunday")
        with open(os.path.join(self.demo, "WREN.WFL"), "rb") as f:
            self.assertEqual(f.read(208)[196:208], notes[0].encode().ljust(12))
        prog.send("C-n")
        prog.wait_at(2, 3, "Bring the maps on Sunday")
        self.assertIn(notes[0], self.rows()[13])
        prog.send("C-d")
        prog.wait_for("CARDS:  12")
        note = os.path.join(self.demo, notes[0])
        prog.wait_until(lambda: not os.path.exists(note), f"{notes[0]} was not deleted")
        self.quit()

    def test_area_codes_state_and_city_search(self):
        prog = self.start()
        prog.send("C-r")
        prog.wait_at(1, 32, " AreaCode Search  ")
        prog.wait_at(2, 2, "ALABAMA       205")
        prog.send("M-s")
        prog.wait_for(" Name: ")
        prog.send("-l", "texas")
        prog.send("Enter")
        prog.wait_at(2, 2, "TEXAS         210")
        prog.send("M-c")
        prog.send("-l", "toronto")
        prog.send("Enter")
        # Three Toronto lines: they scroll in, then a key shows the list from the top.
        prog.wait_at(15, 2, "ONTARIO       647        TORONTO")
        prog.send("Space")
        prog.wait_at(2, 2, "ALABAMA       205")
        prog.send("Escape")
        prog.wait_at(15, 12, "Abernathy, Rosalind")
        self.quit()

    def test_parameters_form_saves_the_settings(self):
        prog = self.start()
        prog.send("C-o")
        prog.wait_for("< Parameters >")
        for _ in range(5):
            prog.send("Down")
        prog.send("-l", "Disk use")
        prog.send("Down")
        prog.send("-l", "df -h")
        prog.send("Escape")
        prog.wait_for("CARDS:  12")
        def settings():
            with open(os.path.join(self.demo, "WREN.PRM"), "rb") as f:
                return f.read().decode("latin-1")
        prog.wait_until(lambda: "Disk use" in settings(), "the settings were not saved")
        lines = settings().split("\r\n")
        self.assertTrue(lines[1].startswith('"Disk use",'), lines)
        self.assertTrue(lines[2].startswith('"df -h",'), lines)
        self.quit()

    def shell_round_trip(self, shell):
        prog = self.start(shell)
        prog.send("Down", "Down")
        prog.wait_at(15, 12, "Calloway, Dexter")
        prog.send("M-e")
        # On the shell's own screen, cleared light cyan on blue, the notice at the top left.
        prog.wait_at(1, 1, "Type EXIT To Return To Wrenfold")
        top = prog.screen(escapes=True).splitlines()[0]
        self.assertRegex(top, r"\x1b\[[0-9;]*44[;m]", "the shell's screen is not blue")
        self.assertEqual(prog.screen().splitlines()[1:4], ["", "", ""])
        prog.send("-l", "cd / && echo now-in-$(pwd)")
        prog.send("Enter")
        prog.wait_for("now-in-/")
        prog.send("-l", "EXIT")
        prog.send("Enter")
        prog.wait_at(15, 12, "Calloway, Dexter")
        prog.wait_for("CARDS:  12")
        # Back in the demo directory: a note made now lands there.
        prog.send("C-n")
        prog.wait_for("Delete Note")
        prog.send("-l", "x")
        prog.send("C-s")
        prog.send("Escape")
        prog.wait_for("CARDS:  12")

        def notes():
            return [n for n in os.listdir(self.demo) if NOTE_NAME.match(n)]
        prog.wait_until(notes, "no note was saved in the demo directory")
        self.assertEqual(len(notes()), 1)
        self.quit()
        self.assertFalse(os.path.exists(os.path.join(self.demo, "WRENFILE")))

    def test_shell_round_trip_in_each_shell(self):
        shells = [s for s in ("bash", "dash", "zsh") if shutil.which(s)]
        self.assertTrue(shells)
        for name in shells:
            with self.subTest(shell=name):
                if self.prog:
                    self.prog.close()
                for n in os.listdir(self.demo):
                    if NOTE_NAME.match(n):
                        os.remove(os.path.join(self.demo, n))
                with open(os.path.join(self.demo, "WREN.WFL"), "r+b") as f:
                    data = bytearray(f.read())
                    for i in range(0, len(data), 208):
                        data[i + 196:i + 208] = b" " * 12
                    f.seek(0)
                    f.write(data)
                self.shell_round_trip(shutil.which(name))

    def test_wilbox_command_makes_a_card_file_the_list_shows(self):
        with open(os.path.join(self.demo, "WREN.PRM"), "wb") as f:
            f.write(b'"1","P","WREN.WFL","ATV1",""\r\n"New list","","","","",""\r\n'
                    b'"touch FRIENDS.WFL","","","","",""\r\n')
        prog = self.start()
        prog.send("C-l")
        prog.wait_at(7, 35, "< Wilbox >")
        prog.wait_at(9, 32, "New list")
        prog.send("1")
        prog.wait_for("CARDS:  12")
        # The main screen shows beside the menu while the command still runs.
        made = os.path.join(self.demo, "FRIENDS.WFL")
        prog.wait_until(lambda: os.path.exists(made), "the command made no FRIENDS.WFL")
        prog.send("M-s")
        prog.wait_for("FRIENDS")
        prog.send("Escape")
        self.quit()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
