"""Farwire in ANSI mode, end to end, with programs of a Unix host run by a real telnet server
(inetutils' telnetd on a loopback port): mc leaves on F10, and bash's line editing moves by
words with Alt-B and Ctrl-Left."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402
from farwire_ansi_case import TELNETD, TelnetServer  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
MC = shutil.which("mc")
BASH = shutil.which("bash")


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and os.path.exists(TELNETD),
                     "tmux, telnetd or the binaries are missing")
class UnixKeys(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def call(self, script):
        """The terminal on line, in ANSI mode, with `script` run for the call by telnetd."""
        program = os.path.join(self.ws.path, "host-program")
        with open(program, "w") as f:
            f.write(script)
        os.chmod(program, 0o755)
        server = TelnetServer(program)
        self.addCleanup(server.stop)
        self.write_demo_file("WRENDIAL.TXT", f"503-555-0190  127.0.0.1:{server.port} telnet ansi\n")
        prog = self.ws.start(WRENFD82, self.demo)
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        prog.wait_at(25, 47, " ANSI ")
        return prog

    @unittest.skipUnless(MC, "mc is missing")
    def test_f10_leaves_mc(self):
        home = os.path.join(self.ws.path, "home")
        os.makedirs(os.path.join(home, ".config", "mc"))
        # The ansi entry of terminfo names no function keys; mc is told F10's sequence as its
        # Learn Keys would store it.
        with open(os.path.join(home, ".config", "mc", "ini"), "w") as f:
            f.write("[terminal:ansi]\nf10=\\\\e[21~\n")
        prog = self.call(f"#!/bin/sh\nHOME={home}; export HOME\n"
                         f"{MC} --nosubshell --nocolor\necho MC-ENDED $TERM\nsleep 60\n")
        prog.wait_for("10Quit")
        prog.send("F10")
        prog.wait_for("MC-ENDED ansi")

    @unittest.skipUnless(BASH, "bash is missing")
    def test_alt_b_and_ctrl_left_move_a_word_back_in_bash(self):
        # No history file: the test's shell writes nothing into the account's home.
        prog = self.call(f"#!/bin/sh\nHISTFILE=/dev/null PS1='host$ ' exec {BASH} --norc "
                         "--noprofile -i\n")
        prog.wait_for("host$")
        prog.send("-l", "echo one two")
        prog.send("M-b")
        prog.send("-l", "X")
        prog.send("Enter")
        prog.wait_for("one Xtwo")
        prog.send("-l", "echo three four")
        prog.send("C-Left")
        prog.send("-l", "Y")
        prog.send("Enter")
        prog.wait_for("three Yfour")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
