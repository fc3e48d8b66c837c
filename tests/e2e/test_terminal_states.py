#!/usr/bin/env python3
"""wrenfd82 in tmux when the terminal changes under it: too small for the screen, and the
program stopped and continued."""
import os
import shlex
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402

WRENFD82 = os.path.abspath(sys.argv[1]) if len(sys.argv) >= 2 else None

SETTINGS = (b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n' + b'"",' * 5 + b'""\r\n')


def card(name):
    return name.encode("ascii").ljust(208)


def until(condition, what, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(what)


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class TerminalStates(unittest.TestCase):
    def setUp(self):
        self.ws = workspace(self)
        self.cards = card("Able") + card("Baker") + card("Cole")
        with open(self.path("WREN.PRM"), "wb") as f:
            f.write(SETTINGS)
        with open(self.path("WREN.WFL"), "wb") as f:
            f.write(self.cards)
        command = "sh -c 'echo $$ > wren.pid; exec %s'" % shlex.quote(WRENFD82)
        self.prog = self.ws.start(command, env={"WRENFOLD_COM1": ""})
        # Without a modem a notice comes first; any key goes on to the main screen.
        until(lambda: "CARDS:" in self.prog.screen() or "PRESS ANY KEY" in self.prog.screen(),
              "neither the main screen nor the modem notice appeared")
        if "PRESS ANY KEY" in self.prog.screen():
            self.prog.send("Enter")
        self.prog.wait_for("CARDS:  3")
        with open(self.path("wren.pid")) as f:
            self.pid = int(f.read())

    def path(self, name):
        return self.ws.join(name)

    def tmux(self, *args):
        return self.prog._tmux(*args, capture=True).stdout.strip()

    def pane(self, variable):
        return self.tmux("display-message", "-p", "-t", self.prog.name, "#{%s}" % variable)

    def line_settings(self):
        return subprocess.run(["stty", "-a", "-F", self.pane("pane_tty")], check=True,
                              capture_output=True, text=True).stdout.split()

    def state(self):
        with open("/proc/%d/stat" % self.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def card_file(self):
        with open(self.path("WREN.WFL"), "rb") as f:
            return f.read()

    def quit(self):
        self.prog.quit("M-x")

    def test_keys_while_too_small_reach_nothing(self):
        self.tmux("resize-window", "-t", self.prog.name, "-x", "80", "-y", "24")
        self.prog.wait_for("needs a terminal of at least 80 x 25")
        # What deleted a card unseen: Ctrl-D and an answer, and Space and Enter.
        self.prog.send("C-d")
        self.prog.send("-l", "y")
        self.prog.send("Enter", "Space", "C-d", "Enter")
        # The keys are read while the terminal is still too small: a size the program shows
        # after them, and the line's input taken up, before the size is right again.
        self.tmux("resize-window", "-t", self.prog.name, "-x", "80", "-y", "23")
        self.prog.wait_for("this one is 80 x 23")
        self.prog.wait_keys_read()
        self.tmux("resize-window", "-t", self.prog.name, "-x", "80", "-y", "25")
        self.prog.wait_for("CARDS:  3")
        # The screen is drawn again after the resize: waited for, not read at one moment.
        self.prog.wait_at(15, 12, "Able")
        self.assertNotIn("Delete record", self.prog.screen().splitlines()[22])
        self.assertEqual(self.card_file(), self.cards)
        # The keys are the program's again.
        self.prog.send("C-d")
        self.prog.wait_for("Delete record <Y/N>?")
        self.prog.send("-l", "n")
        self.prog.send("Enter")
        until(lambda: "Delete record" not in self.prog.screen(), "the prompt stayed")
        self.quit()
        self.assertEqual(self.card_file(), self.cards)

    def test_stop_gives_the_terminal_back_and_continue_takes_it_again(self):
        os.kill(self.pid, signal.SIGTSTP)
        until(lambda: self.state() == "T", "the program did not stop")
        until(lambda: self.pane("alternate_on") == "0", "the alternate screen stayed on")
        settings = self.line_settings()
        self.assertIn("icanon", settings)
        self.assertIn("echo", settings)
        self.assertNotIn("CARDS:", self.prog.screen())

        os.kill(self.pid, signal.SIGCONT)
        until(lambda: self.pane("alternate_on") == "1", "the alternate screen did not come back")
        self.prog.wait_for("CARDS:  3")
        self.prog.wait_for("Data File:")
        # The screen may show before the line is raw again: that is waited for too.
        until(lambda: "-icanon" in self.line_settings() and "-echo" in self.line_settings(),
              "the line did not become raw again")
        self.prog.send("Down")
        self.prog.wait_at(15, 12, "Baker")
        self.assertNotIn("^[", self.prog.screen())  # no key came back as echoed text
        self.quit()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
