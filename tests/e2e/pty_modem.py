"""What the Farwire runs against a scripted modem share: a Hayes modem on a pty and the demo
directory whose terminal dials it."""
import os
import select
import subprocess
import threading
import time
import unittest

from tmux_harness import workspace


class PtyModem:
    """A Hayes modem on a pty: "OK" to AT commands, the dial results given in order, and once
    on line an echo of what is typed; hang_up() drops the carrier."""

    def __init__(self, dial_results):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        self.dial_results = list(dial_results)
        self.online = False
        # Set by the test once the terminal shows the call on line.
        self.on_line = threading.Event()
        self.received = b""
        self.stop = False
        self.closed = False
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _send(self, data):
        os.write(self.master, data)

    def _run(self):
        line = b""
        self._serve(line)
        os.close(self.master)
        os.close(self.slave)
        self.closed = True

    def _serve(self, line):
        while not self.stop:
            # A read blocked in another thread would hold the pty open past its close.
            if not select.select([self.master], [], [], 0.05)[0]:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                # The program's side is closed while it reopens the port.
                time.sleep(0.05)
                continue
            self.received += data
            if self.online:
                # "~" asks the board to clear the caller's screen.
                self._send(data.replace(b"~", b"\f"))
                continue
            for byte in data:
                ch = bytes([byte])
                if ch != b"\r":
                    line += ch
                    continue
                if line.upper().startswith(b"ATD"):
                    result = self.dial_results.pop(0) if self.dial_results else None
                    if result:
                        self._send(b"\r\n" + result + b"\r\n")
                    if result and result.startswith(b"CONNECT"):
                        self.online = True
                        # Once the terminal has read the reply whole (not shown) and gone on
                        # line, as the test sees it: in the same read it would not be shown.
                        if self.on_line.wait(timeout=60):
                            self._send(b"Welcome to the test board\r\n")
                elif line.upper().startswith(b"ATH"):
                    self._send(b"\r\nOK\r\n")
                elif line.upper().startswith(b"AT"):
                    self._send(b"\r\nOK\r\n")
                line = b""

    def hang_up(self):
        self.stop = True
        self.on_line.set()
        self.thread.join()


SETTINGS = '"1","T","WREN.WFL","ATV1",""\r\n' + ",".join(['""'] * 6) + "\r\n" + \
           ",".join(['""'] * 6) + "\r\n"


class PtyModemCase(unittest.TestCase):
    WRENFD82 = None
    MAKE_DEMO = None

    def open_terminal(self, dial_results):
        """The terminal on the demo's Brightwater BBS card, COM1 a PtyModem answering the dials
        with dial_results in turn."""
        self.modem = PtyModem(dial_results)
        # Registered before the workspace, so run after it: the program ends, then the modem.
        self.addCleanup(lambda: self.modem.stop or self.modem.hang_up())
        ws = workspace(self)
        self.demo = ws.join("demo")
        subprocess.run([self.MAKE_DEMO, self.demo], check=True)
        with open(os.path.join(self.demo, "WREN.PRM"), "w") as f:
            f.write(SETTINGS)
        with open(os.path.join(self.demo, "MACRO.PRM"), "w") as f:
            f.write('"macro text"\r\n' + '""\r\n' * 11)
        prog = ws.start(self.WRENFD82, self.demo, env={"WRENFOLD_COM1": self.modem.path})
        prog.wait_for("CARDS:  12")
        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.send("C-a")
        prog.wait_at(25, 35, "< Farwire >")
        return prog

    def dial_ends_with(self, answer, message):
        """A dial the modem answers with `answer` shows `message` and ends off line: Alt-X
        then leaves the terminal, where on line it would keep the call."""
        prog = self.open_terminal([answer])
        prog.send("M-d")
        prog.wait_at(25, 1, message)
        prog.wait_at(25, 1, "▒▒▒▒")
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")
