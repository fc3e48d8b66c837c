"""What the runs of Farwire in ANSI mode share: a real telnet server on a loopback port, the
screen another emulator (pyte) draws of a program's output, and the terminal's cells with
their colours as tmux shows them."""
import fcntl
import os
import pty
import select
import shutil
import socket
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from demo_call import TONE_DIALLING, DemoWithRemote, open_terminal_on_demo_card  # noqa: E402
from pane_colours import coloured_rows  # noqa: E402

try:
    import pyte
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import pyte
    except ImportError:
        pyte = None

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
TELNETD = "/usr/sbin/telnetd"
DIALOG = shutil.which("dialog")
ROWS, COLS = 24, 80
ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


class TelnetServer:
    """telnetd on a loopback port: each call gets one, with the socket as its standard input
    and output, running `program` in place of login."""

    def __init__(self, program):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.program = program
        self.servers = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.servers.append(subprocess.Popen([TELNETD, "-h", "-E", self.program], stdin=conn,
                                                 stdout=conn, stderr=subprocess.DEVNULL))
            conn.close()

    def stop(self):
        self.listener.close()
        for server in self.servers:
            if server.poll() is None:
                server.terminate()
            server.wait(timeout=5)


if pyte:
    class RepeatingScreen(pyte.Screen):
        """pyte with REP, which ncurses uses on an ansi terminal for runs of a glyph."""

        def draw(self, data):
            super().draw(data)
            if data:
                self.last_glyph = data[-1]

        def repeat_last(self, count=None):
            glyph = getattr(self, "last_glyph", None)
            if glyph:
                super().draw(glyph * (count or 1))

    class RepeatingStream(pyte.Stream):
        csi = dict(pyte.Stream.csi, b="repeat_last")


def _reference_screen(program, drawn):
    """The program's screen as pyte draws it, run on a pseudo-terminal of 80 x 24 with
    TERM=ansi and its bytes read as code page 437: once `drawn` shows on it (a curses program
    draws, then waits for a key), and then what follows until the program has been quiet for
    a while. A generous deadline only bounds a program that never draws."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    proc = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave,
                            env=dict(os.environ, TERM="ansi"), start_new_session=True)
    os.close(slave)
    screen = RepeatingScreen(COLS, ROWS)
    stream = RepeatingStream(screen)
    deadline = time.time() + 60
    quiet_since = time.time()
    seen = False
    while time.time() < deadline and not (seen and time.time() - quiet_since >= 1.5):
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            stream.feed(chunk.decode("cp437"))
            seen = seen or drawn in "\n".join(screen.display)
            quiet_since = time.time()
    proc.kill()
    proc.wait()
    os.close(master)
    return screen


class ReferenceScreen:
    """The program's screen as another emulator (pyte) draws it; taken in the background from
    the moment it is made, so that the wait for the program to draw and fall quiet runs while
    the call is placed."""

    def __init__(self, program, drawn="<  OK  >"):
        self._screen = None
        self._thread = threading.Thread(target=self._run, args=(program, drawn), daemon=True)
        self._thread.start()

    def _run(self, program, drawn):
        self._screen = _reference_screen(program, drawn)

    def screen(self):
        self._thread.join(timeout=90)
        if self._screen is None:
            raise AssertionError("the reference program's screen was not read")
        return self._screen


def expected_colours(char):
    """(foreground, background) as ANSI numbers 0-15 that the terminal shows for a pyte cell."""
    fg = 7 if char.fg == "default" else ANSI_NAMES.index(char.fg)
    bg = 0 if char.bg == "default" else ANSI_NAMES.index(char.bg)
    if char.reverse:
        fg, bg = bg, fg
    return fg + (8 if char.bold else 0), bg


def _cells(reference):
    return [[(c.data or " ", *expected_colours(c)) for c in
             (reference.buffer[y][x] for x in range(COLS))] for y in range(ROWS)]


def drawn_as(prog, reference, timeout=15):
    """The pane's rows once rows 1 to 24 hold the reference's cells, or as they stand at the
    timeout, for the test to name the first cell that differs: a drawing still arriving is
    waited for, never compared half done."""
    want = _cells(reference)
    deadline = time.time() + timeout
    while True:
        rows = coloured_rows(prog)
        drawn = len(rows) >= ROWS and all(rows[y][:COLS] == want[y] for y in range(ROWS))
        if drawn or time.time() >= deadline:
            return rows
        time.sleep(0.2)


def assert_drawn_as(test, prog, reference):
    """Rows 1 to 24 of the pane hold the reference's cells, character and colours; the first
    cell that differs is named, with the screen as it stood."""
    rows = drawn_as(prog, reference)
    want = _cells(reference)
    for y in range(ROWS):
        for x in range(COLS):
            got = rows[y][x] if y < len(rows) and x < len(rows[y]) else None
            if got != want[y][x]:
                test.assertEqual(got, want[y][x], f"row {y + 1} column {x + 1}\n" +
                                 "\n".join(prog.screen().splitlines()[:24]))
    return rows


class FarwireAnsi(DemoWithRemote):
    MAKE_DEMO = MAKE_DEMO
    REMOTE = REMOTE

    def setUp(self):
        super().setUp()
        self.write_demo_file("WREN.PRM", TONE_DIALLING)
