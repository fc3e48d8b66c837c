"""A new note is named by its card as soon as Ctrl-S has saved it: wrenfd82 ended at once
after the save (SIGKILL, SIGHUP as a closed window sends, SIGTERM) leaves the card naming
the note it saved, with the note's text in it; SIGHUP and SIGTERM end the program as Alt-X
does, with the terminal given back and no temporary left behind."""
import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Workspace, have_tmux  # noqa: E402

WRENFD82 = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None

RECORD = 208
NOTE_FIELD = slice(196, 208)
SETTINGS = (b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n' + b'"",' * 5
            + b'""\r\n')
NOTE_NAME = re.compile(r"^\d\d-\d\d-\d\d\.\d{1,3}$")


def card(name):
    return name.encode().ljust(RECORD)


def records(directory):
    with open(os.path.join(directory, "WREN.WFL"), "rb") as f:
        data = f.read()
    return [data[at:at + RECORD] for at in range(0, len(data), RECORD)]


def notes_in(directory):
    return sorted(n for n in os.listdir(directory) if NOTE_NAME.match(n))


def program_pid(prog):
    """The program's process: the one child of the pane's shell."""
    pane = prog._tmux("list-panes", "-t", prog.name, "-F", "#{pane_pid}", capture=True)
    shell = pane.stdout.strip()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        with open("/proc/%s/task/%s/children" % (shell, shell)) as f:
            found = f.read().split()
        if found:
            return int(found[0])
        time.sleep(0.05)
    raise AssertionError("the program's process was not found")


def start_on_able_and_baker(ws):
    """wrenfd82 in the workspace on a card file of Able and Baker, with no modem."""
    with open(ws.join("WREN.PRM"), "wb") as f:
        f.write(SETTINGS)
    with open(ws.join("WREN.WFL"), "wb") as f:
        f.write(card("Able") + card("Baker"))
    return ws.start(WRENFD82, ws.path, env={"WRENFOLD_COM1": ""})


def main_screen_pid(prog):
    """The program's process id, once its opening screen is passed and the cards shown."""
    prog.wait_for("PRESS ANY KEY TO CONTINUE")
    prog.send("Enter")
    prog.wait_for("CARDS:  2")
    return program_pid(prog)


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class NoteSaveKills(unittest.TestCase):
    def run_once(self, sig, text):
        with Workspace() as ws:
            cwd = ws.path
            prog = start_on_able_and_baker(ws)
            try:
                pid = main_screen_pid(prog)
                prog.send("Down")
                prog.wait_at(15, 12, "Baker")
                prog.send("C-n")
                prog.wait_for("FileName:")
                prog.send("-l", text)
                prog.send("C-s")
                if sig == signal.SIGKILL:
                    # A kill can fall between the note and its card; only once Ctrl-S has
                    # done both is the card sure to name the note, and that is before Esc.
                    prog.wait_until(lambda: any(r[NOTE_FIELD].strip() for r in records(cwd)),
                                    "the card did not name its note before the notepad closed")
                else:
                    # The signal comes as soon as the note is on the disk, while the card may
                    # still be being written: the program ends only after both.
                    prog.wait_until(lambda: notes_in(cwd), "the note was not saved")
                os.kill(pid, sig)
                status = prog.exit_status()
                if sig == signal.SIGKILL:
                    self.assertEqual(status, 128 + sig)
                else:
                    # Ended as Alt-X ends it: status 0, its file list gone, and the terminal
                    # given back, the program's screen gone from the window.
                    self.assertEqual(status, 0)
                    self.assertFalse(os.path.exists(os.path.join(cwd, "WRENFILE")))
                    prog.wait_until(lambda: "Data File:" not in prog.screen(),
                                    "the program's screen stayed")
            finally:
                prog.close()
            saved = notes_in(cwd)
            self.assertEqual(len(saved), 1, os.listdir(cwd))
            with open(os.path.join(cwd, saved[0]), "rb") as f:
                self.assertTrue(f.read().startswith(text.encode()))
            held = records(cwd)
            self.assertEqual(len(held), 2)
            baker = [r for r in held if r.startswith(b"Baker")][0]
            self.assertEqual(baker[NOTE_FIELD].decode().strip(), saved[0])
            leftovers = [n for n in os.listdir(cwd) if n.endswith("$$$")]
            self.assertEqual(leftovers, [])

    def test_a_signal_in_the_middle_of_an_edit_writes_nothing_of_it(self):
        for sig in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=sig.name), Workspace() as ws:
                cwd = ws.path
                prog = start_on_able_and_baker(ws)
                try:
                    pid = main_screen_pid(prog)
                    prog.send("M-m")
                    prog.send("-l", "Zed")
                    prog.wait_at(15, 12, "Zed")
                    os.kill(pid, sig)
                    self.assertEqual(prog.exit_status(), 0)
                finally:
                    prog.close()
                self.assertEqual(records(cwd), [card("Able"), card("Baker")])
                left = sorted(n for n in os.listdir(cwd) if not n.startswith(".exit-status"))
                self.assertEqual(left, ["WREN.PRM", "WREN.WFL"])

    def test_the_card_names_its_note_whatever_ends_the_program(self):
        for run, sig in enumerate([signal.SIGKILL, signal.SIGHUP, signal.SIGTERM] * 2):
            with self.subTest(signal=sig.name, run=run):
                self.run_once(sig, "Call back %d" % run)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
