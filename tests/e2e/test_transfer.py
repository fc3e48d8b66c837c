"""Downloads in wrenfd82's terminal, run for real in tmux: the built-in modem calls the demo's
remote system, which sends a file with lrzsz; PgDn on ZMODEM receives it."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


def every_byte(size):
    return bytes(((i * 7 + i // 256) & 0xFF) for i in range(size))


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and shutil.which("sz"),
                     "tmux, lrzsz or the binaries are missing")
class ZmodemDownload(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def remote_args(self):
        self.files = os.path.join(self.ws.path, "BBSFILES")
        os.mkdir(self.files)
        self.data = every_byte(256 * 1024)
        with open(os.path.join(self.files, "DATA.BIN"), "wb") as f:
            f.write(self.data)
        return ["--files", self.files]

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def test_pgdn_zmodem_receives_the_file_from_the_demo_system(self):
        prog = self.start(WRENFD82)
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        prog.send("Enter")
        prog.wait_for("Z  ZMODEM download")
        prog.send("z")
        prog.wait_for("File name:")
        prog.send("-l", "DATA.BIN")
        prog.send("Enter")
        prog.wait_for("Start your ZMODEM download now.")

        # The card's protocol letter is Z: the menu opens on ZMODEM, and a receive asks no
        # file name, since ZMODEM carries it.
        prog.send("NPage")
        prog.wait_at(2, 19, "FILENAME.EXT:")
        prog.wait_at(11, 34, " ZMODEM ")
        prog.send("Enter")

        # The board speaks again once the transfer is over, on the terminal's own screen.
        prog.wait_for("--- transfer complete ---", timeout=30)
        prog.wait_at(25, 35, "< Farwire >")
        # The status line drawn afresh after the program still says the call is up.
        prog.wait_at(25, 1, "ON-LINE")
        received = os.path.join(self.demo, "DATA.BIN")
        with open(received, "rb") as f:
            self.assertEqual(f.read(), self.data)

        prog.send("M-x")
        prog.wait_for("CARDS:  12")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
