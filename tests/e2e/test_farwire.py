"""The Farwire terminal of wrenfd82 run for real in tmux, calling a scripted modem on a pty."""
import os
import select
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import TmuxProgram, have_tmux  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


class PtyModem:
    """A Hayes modem on a pty: "OK" to AT commands, the dial results given in order, and once
    on line an echo of what is typed; hang_up() drops the carrier."""

    def __init__(self, dial_results):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        self.dial_results = list(dial_results)
        self.online = False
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
                        # After the terminal's settling time, in which the reply is read whole
                        # and not shown.
                        time.sleep(5)
                        self._send(b"Welcome to the test board\r\n")
                elif line.upper().startswith(b"ATH"):
                    self._send(b"\r\nOK\r\n")
                elif line.upper().startswith(b"AT"):
                    self._send(b"\r\nOK\r\n")
                line = b""

    def hang_up(self):
        self.stop = True
        self.thread.join()


SETTINGS = '"1","T","WREN.WFL","ATV1",""\r\n' + ",".join(['""'] * 6) + "\r\n" + \
           ",".join(['""'] * 6) + "\r\n"


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class Farwire(unittest.TestCase):
    def test_a_call_from_the_card_and_back(self):
        with tempfile.TemporaryDirectory() as base:
            demo = os.path.join(base, "demo")
            subprocess.run([MAKE_DEMO, demo], check=True)
            with open(os.path.join(demo, "WREN.PRM"), "w") as f:
                f.write(SETTINGS)
            with open(os.path.join(demo, "MACRO.PRM"), "w") as f:
                f.write('"macro text"\r\n' + '""\r\n' * 11)
            modem = PtyModem([b"BUSY", b"NO CARRIER", None, b"CONNECT 2400"])
            prog = TmuxProgram(WRENFD82, demo, env={"WRENFOLD_COM1": modem.path})
            try:
                prog.wait_for("CARDS:  12")
                prog.send("Down")
                prog.wait_at(15, 12, "Brightwater BBS")
                prog.send("C-a")
                prog.wait_at(25, 35, "< Farwire >")

                prog.send("M-d")
                prog.wait_at(25, 1, "BUSY")
                prog.wait_at(25, 1, "▒▒▒▒")
                prog.send("M-d")
                prog.wait_at(25, 1, "NO ANSWER")
                prog.wait_at(25, 1, "▒▒▒▒")
                prog.send("M-d")
                time.sleep(2)
                prog.send("Escape")
                prog.wait_at(25, 1, " ABORT CALL ")
                prog.wait_at(25, 1, "▒▒▒▒")

                prog.send("M-d")
                prog.wait_at(25, 1, "ON-LINE")
                prog.wait_for("Welcome to the test board")
                prog.send("M-l")
                prog.wait_at(25, 55, " LOG ON  ")
                prog.send("-l", "hello")
                prog.wait_for("hello")
                prog.send("F1")
                prog.wait_for("macro text")
                prog.send("M-c")
                prog.send("Enter", "~")  # the remote answers with a form feed: the area is cleared
                time.sleep(0.5)
                prog.send("M-r")
                prog.wait_at(25, 67, "SNAPSHOT")
                self.assertIn("Welcome to the test board", prog.screen())
                prog.send("F2")
                time.sleep(0.3)
                prog.wait_at(25, 67, "SNAPSHOT")
                prog.send("Escape")
                prog.wait_at(25, 55, " LOG ON  ")

                modem.hang_up()
                prog.wait_at(25, 1, "OFF-LINE")
                prog.wait_at(25, 1, "▒▒▒▒", timeout=15)
                with open(os.path.join(demo, "FW.LOG"), "rb") as f:
                    log = f.read()
                self.assertIn(b"LOG OPENED: ", log)
                self.assertIn(b"hello", log)
                self.assertIn(b"LOG CLOSED: ", log)

                prog.send("M-x")
                prog.wait_at(15, 12, "Brightwater BBS")
                prog.send("M-x")
                self.assertEqual(prog.exit_status(), 0)
            finally:
                prog.close()
                if not modem.stop:
                    modem.hang_up()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
