"""Farwire dialling ssh://user@host:port by hand, in ANSI mode: the remote's pseudo-terminal is
of type ansi, and a curses program (dialog) run there is drawn on rows 1 to 24 cell for cell
as another emulator (pyte) draws the same program's output."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import USER, SshCallTest, have_openssh  # noqa: E402
from farwire_ansi_case import ReferenceScreen, assert_drawn_as, pyte  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
DIALOG = shutil.which("dialog")


@unittest.skipUnless(have_tmux() and have_openssh() and pyte and DIALOG and WRENFD82 and
                     MAKE_DEMO, "tmux, OpenSSH, pyte, dialog or the binaries are missing")
class FarwireSshAnsi(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)
        server = self.start_server(self.home.default_key())
        with open(server.host_key + ".pub") as f:
            public = f.read().split()
        with open(self.home.known_hosts, "w") as f:
            f.write(f"[localhost]:{server.port} {public[0]} {public[1]}\n")
        self.program = self.ws.join("curses-program")
        with open(self.program, "w") as f:
            f.write("#!/bin/sh\nLC_ALL=C; export LC_ALL\nexec dialog --title 'Wrenfold' --msgbox "
                    "'A curses program over SSH, drawn on rows 1 to 24.' 9 44\n")
        os.chmod(self.program, 0o755)
        # The remote says its terminal type and waits for Enter before drawing, so that the
        # drawing reaches the terminal on line rather than in modem command mode.
        server.set_session(f'echo "type=$TERM"\nread x\nexec {self.program}\n')

    def test_dialog_over_ssh_draws_as_on_an_ansi_terminal(self):
        reference = ReferenceScreen(self.program)
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-t")
            prog.wait_at(25, 47, " ANSI ")
            prog.send("M-a")
            prog.wait_for("<ENTER MODEM$ - ESC TO RETURN>")
            prog.send("-l", f"ATDT ssh://{USER}@localhost:{self.server.port}")
            prog.send("Enter")
            prog.wait_for("CONNECT 2400")
            prog.wait_for("type=ansi")
            prog.send("Escape")
            prog.send("M-d")
            prog.wait_at(25, 1, "ON-LINE")
            prog.send("Enter")
            prog.wait_for("A curses program")
            assert_drawn_as(self, prog, reference.screen())
            prog.send("Enter")
            prog.wait_at(25, 1, "OFF-LINE")
        finally:
            prog.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
