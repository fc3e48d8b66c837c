"""Farwire in ANSI mode, end to end: a curses program (dialog) run by a real telnet server
(inetutils' telnetd, started here on a loopback port) drawn on the terminal's rows 1 to 24, cell
by cell as another emulator (pyte) draws the same program's output."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from farwire_ansi_case import *  # noqa: E402,F401,F403
from farwire_ansi_case import FarwireAnsi  # noqa: E402


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class CursesOverTelnet(FarwireAnsi):
    @unittest.skipUnless(pyte and DIALOG and os.path.exists(TELNETD),
                         "pyte, dialog or telnetd is missing")
    def test_a_curses_program_over_telnet_draws_as_on_an_ansi_terminal(self):
        program = os.path.join(self.ws.path, "curses-program")
        with open(program, "w") as f:
            # The C locale: line drawing from the terminal's own set, as over telnet.
            f.write("#!/bin/sh\nLC_ALL=C; export LC_ALL\nexec dialog --title 'Wrenfold' --msgbox "
                    "'A curses program on an ANSI terminal, drawn on rows 1 to 24.' 9 44\n")
        os.chmod(program, 0o755)
        reference = ReferenceScreen(program)
        server = TelnetServer(program)
        self.addCleanup(server.stop)
        self.write_demo_file("WRENDIAL.TXT", f"503-555-0190  127.0.0.1:{server.port} telnet ansi\n")
        prog = self.start(WRENFD82)
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        prog.wait_at(25, 47, " ANSI ")
        prog.wait_for("OK  >")
        reference = reference.screen()
        self.assertIn("A curses program", "\n".join(reference.display))
        rows = assert_drawn_as(self, prog, reference)
        self.assertEqual("".join(c for c, _, _ in rows[24][34:45]), "< Farwire >")
        prog.send("Enter")
        prog.wait_at(25, 1, "OFF-LINE")
        prog.wait_at(25, 1, "▒▒▒▒")
        # The entry's ANSI was for its call: the terminal is back in glyph mode.
        prog.wait_at(25, 47, "▒▒▒▒▒▒")
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
