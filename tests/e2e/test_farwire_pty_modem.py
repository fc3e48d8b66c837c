"""Farwire with a modem of its own on a pseudo-terminal (WRENFOLD_COM1), as a user's modem on
a serial line: one that echoes the dial command and sends CONNECT in the same write, so that
both come in one piece, and one whose CONNECT comes a moment later. Either way the call goes
on line and the modem's words are never shown."""
import os
import pty
import select
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402
from demo_call import TONE_DIALLING  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


class PtyModem:
    """An echoing Hayes modem on the master side of a pty: OK to every command, CONNECT and a
    greeting to a dial, in the same write as the echo or `delay` seconds after it."""

    def __init__(self, delay):
        self.master, self.slave = pty.openpty()
        self.path = os.ttyname(self.slave)
        self.delay = delay
        self.received = b""
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        line = b""
        online = False
        while not self.stopping:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if not ready:
                continue
            try:
                data = os.read(self.master, 1024)
            except OSError:
                return
            self.received += data
            if online:
                continue
            for byte in data:
                if byte != 13:
                    line += bytes([byte])
                    continue
                command, line = line, b""
                echo = command + b"\r"
                if command.upper().startswith(b"ATD"):
                    answer = b"\r\nCONNECT 2400\r\nWelcome from the pty modem\r\n"
                    if self.delay:
                        os.write(self.master, echo)
                        time.sleep(self.delay)
                        os.write(self.master, answer)
                    else:
                        os.write(self.master, echo + answer)
                    online = True
                elif command.upper().startswith(b"AT"):
                    os.write(self.master, echo + b"\r\nOK\r\n")

    def stop(self):
        self.stopping = True
        self.thread.join(timeout=5)
        os.close(self.master)
        os.close(self.slave)


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class PtyModemCalls(unittest.TestCase):
    def call(self, delay):
        modem = PtyModem(delay)
        self.addCleanup(modem.stop)
        # After the modem, so that the program has ended before the modem's side goes.
        ws = workspace(self)
        demo = ws.join("demo")
        subprocess.run([MAKE_DEMO, demo], check=True)
        with open(os.path.join(demo, "WREN.PRM"), "wb") as f:
            f.write(TONE_DIALLING)
        prog = ws.start(WRENFD82, demo, env={"WRENFOLD_COM1": modem.path})
        prog.wait_for("CARDS:  12")
        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.send("C-a")
        prog.wait_at(25, 35, "< Farwire >")
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")
        prog.wait_for("Welcome from the pty modem")
        screen = prog.screen()
        self.assertNotIn("CONNECT", screen)
        self.assertNotIn("ATDT", screen)
        self.assertIn(b"ATDT", modem.received)

    def test_connect_in_the_same_write_as_the_echo(self):
        self.call(0)

    def test_connect_a_moment_after_the_echo(self):
        self.call(1.5)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
