"""What the end-to-end runs of calls share: the demo's remote system on a free loopback port,
a demo directory whose phone book points at it, and the way to the terminal on its card."""
import os
import queue
import subprocess
import threading
import time
import unittest

from tmux_harness import workspace

# Tone dialling, so the terminal waits a second rather than twelve after dialling.
TONE_DIALLING = (b'"1","T","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n'
                 + b'"",' * 5 + b'""\r\n')


class Remote:
    """wren_remote on a free loopback port; its lines (one per call's start and end) queued."""

    def __init__(self, program, *args):
        self.proc = subprocess.Popen([program, *args], stdout=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline()
        self.port = int(first.rsplit(":", 1)[1])
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.strip())

    def expect(self, line, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                got = self.lines.get(timeout=max(deadline - time.time(), 0.01))
            except queue.Empty:
                break
            if got == line:
                return
        raise AssertionError(f"the remote system did not say {line!r}")

    def expect_next(self, line, timeout=30):
        """The next thing the remote system says is `line`, with nothing before it."""
        try:
            got = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"the remote system did not say {line!r}") from None
        if got != line:
            raise AssertionError(f"the remote system said {got!r} before {line!r}")

    def said_nothing_more(self):
        """Nothing is said but what was expected: for a call that would have been heard by
        now, had it been placed."""
        try:
            got = self.lines.get_nowait()
        except queue.Empty:
            return
        raise AssertionError(f"the remote system said {got!r}")

    def expect_silence(self, seconds):
        """Nothing more is said for a while: no call starts or ends."""
        try:
            got = self.lines.get(timeout=seconds)
        except queue.Empty:
            return
        raise AssertionError(f"the remote system said {got!r}")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)
        self.proc.stdout.close()


class DemoWithRemote(unittest.TestCase):
    """A fresh demo directory in a temporary one, its phone book calling a remote system of its
    own, with COM1 the built-in modem (the variables that would say otherwise are put aside)."""

    MAKE_DEMO = None
    REMOTE = None

    def remote_args(self):
        return []

    def setUp(self):
        self.saved = {name: os.environ.pop(name, None)
                      for name in ("WRENFOLD_COM1", "WRENFOLD_PHONEBOOK")}
        self.addCleanup(self.put_back_variables)
        # Closed after the remote has stopped, which may serve files from it: the programs
        # started in it, then the directory.
        self.ws = workspace(self)
        self.remote = Remote(self.REMOTE, *self.remote_args())
        self.addCleanup(self.remote.stop)
        self.demo = self.ws.join("demo")
        subprocess.run([self.MAKE_DEMO, self.demo, str(self.remote.port)], check=True)

    def put_back_variables(self):
        for name, value in self.saved.items():
            if value is not None:
                os.environ[name] = value

    def start(self, command, **kwargs):
        """A program started in the demo directory, closed when the test ends."""
        return self.ws.start(command, self.demo, **kwargs)

    def write_demo_file(self, name, data):
        with open(os.path.join(self.demo, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())


def open_terminal_on_demo_card(prog):
    """From the demo's first screen to the terminal on the Brightwater BBS card."""
    prog.wait_for("CARDS:  12")
    prog.send("Down")
    prog.wait_at(15, 12, "Brightwater BBS")
    prog.send("C-a")
    prog.wait_at(25, 35, "< Farwire >")


def take_up_a_call_placed_by_hand(prog, remote):
    """From the terminal off line on the Brightwater BBS card to on line in a call to the
    board: placed by hand in modem command mode, left with Alt-X and taken up again by Ctrl-A,
    as a call kept on line is. The modem's result shows as it comes there, without the
    seconds a dial's result is given to settle in."""
    prog.send("M-a")
    prog.wait_for("<ENTER MODEM$ - ESC TO RETURN>")
    prog.send("-l", "ATDT503-555-0190")
    prog.send("Enter")
    remote.expect("call 1 connected")
    prog.wait_for("CONNECT")
    prog.wait_for("Choice:")
    prog.send("Escape")
    prog.send("M-x")
    prog.wait_at(15, 12, "Brightwater BBS")
    prog.send("C-a")
    prog.wait_at(25, 1, "ON-LINE")
