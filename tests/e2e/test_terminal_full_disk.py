"""Farwire on a full disk, run for real in tmux with the card directory on a small tmpfs: the
log that finds no room switches itself off and Alt-L opens it again once there is room, and
a ZMODEM download that runs out of room ends with DISK FULL. Mounting needs root; without it
the tests are skipped."""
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


class OnSmallDisk(DemoWithRemote):
    """The demo directory is a tmpfs of its own, made before the demo is."""
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE
    DISK = 1024 * 1024

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs needs root")
        real_run = subprocess.run

        def mount_then_make(args, **kwargs):
            if args and args[0] == MAKE_DEMO:
                os.makedirs(args[1])
                mounted = real_run(["mount", "-t", "tmpfs", "-o", f"size={self.DISK}", "tmpfs",
                                    args[1]], stderr=subprocess.DEVNULL)
                if mounted.returncode != 0:
                    raise unittest.SkipTest("no tmpfs can be mounted here")
                self.ws.before_removal(
                    lambda: real_run(["umount", "-l", args[1]], check=True))
            return real_run(args, **kwargs)

        subprocess.run = mount_then_make
        try:
            super().setUp()
        finally:
            subprocess.run = real_run
        self.write_demo_file("WREN.PRM", TONE_DIALLING)

    def leave_room(self, free):
        """Fills the disk up to `free` bytes left (none: not a byte)."""
        st = os.statvfs(self.demo)
        left = st.f_bavail * st.f_frsize - free
        fd = os.open(os.path.join(self.demo, "FILLER"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while left > 0:
                left -= os.write(fd, b"\0" * min(left, 65536))
            while free == 0:
                os.write(fd, b"\0")
        except OSError:
            pass
        finally:
            os.close(fd)

    def call(self, prog):
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        prog.send("Enter")
        prog.wait_for("Choice:")


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE,
                     "tmux or the binaries are missing")
class LogOnAFullDisk(OnSmallDisk):
    def test_the_log_switches_off_on_a_full_disk_and_alt_l_opens_it_again(self):
        prog = self.ws.start(WRENFD82, self.demo)
        self.call(prog)
        prog.send("M-l")
        prog.wait_at(25, 55, " LOG ON  ")
        self.leave_room(0)
        prog.send("L")
        prog.wait_at(24, 12, "DISK FULL")
        prog.wait_at(25, 55, " LOG OFF ")
        prog.send("Space")
        # The call went on under the message.
        prog.wait_for("--- end of the long text ---")
        os.remove(os.path.join(self.demo, "FILLER"))
        prog.send("M-l")
        prog.wait_at(25, 55, " LOG ON  ")
        prog.send("E")
        prog.wait_for("Echo on.")
        prog.send("M-l")
        prog.wait_at(25, 55, " LOG OFF ")
        with open(os.path.join(self.demo, "FW.LOG"), "rb") as f:
            log = f.read()
        self.assertEqual(log.count(b"LOG OPENED: "), 2)
        self.assertIn(b"Echo on.", log)
        self.assertIn(b"LOG CLOSED: ", log)
        prog.send("M-x")
        prog.wait_for("CARDS:  12")
        prog.send("M-x")
        self.assertEqual(prog.exit_status(), 0)


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and REMOTE and shutil.which("sz"),
                     "tmux, lrzsz or the binaries are missing")
class DownloadOntoAFullDisk(OnSmallDisk):
    def remote_args(self):
        self.files = os.path.join(self.ws.path, "BBSFILES")
        os.mkdir(self.files)
        with open(os.path.join(self.files, "DATA.BIN"), "wb") as f:
            f.write(os.urandom(512 * 1024))
        return ["--files", self.files]

    def test_a_zmodem_download_that_runs_out_of_room_ends_with_disk_full(self):
        prog = self.ws.start(WRENFD82, self.demo)
        self.call(prog)
        self.leave_room(64 * 1024)
        prog.send("z")
        prog.wait_for("File name:")
        prog.send("-l", "DATA.BIN")
        prog.send("Enter")
        prog.wait_for("Start your ZMODEM download now.")
        prog.send("NPage")
        prog.wait_at(11, 34, " ZMODEM ")
        prog.send("Enter")
        # The transfer program leads with the disk; lrzsz's words follow as the detail.
        prog.wait_for("DISK FULL: no room is left", timeout=30)
        prog.wait_for("Press a key to return to the terminal.")
        screen = prog.screen()
        self.assertLess(screen.index("DISK FULL"), screen.index("In detail:"))
        prog.send("Space")
        prog.wait_at(24, 12, "DISK FULL")
        prog.send("Space")
        prog.wait_until(lambda: "DISK FULL" not in prog.screen(), "the message stayed")
        prog.wait_at(25, 1, "ON-LINE")
        prog.send("M-x")
        prog.wait_for("CARDS:  12")
        prog.send("M-x")
        self.assertEqual(prog.exit_status(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
