"""Farwire against remote systems that mean it no good: one that asks for the cursor position
without end and never reads the answers, and one that never reads what is typed while a long
paste waits to go. Either way the terminal's own keys act at once."""
import os
import socket
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402
from demo_call import TONE_DIALLING, open_terminal_on_demo_card  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS
# Long enough to be sure the screen changed because the key acted, short next to the minutes
# a paced queue or paced answers would hold the key back.
KEY_ACTS = 30


class DeafRemote:
    """A system on a loopback port that never reads: its receive buffer is kept small, so what
    the terminal sends soon has nowhere to go. It sends `flood` over and over, if given."""

    def __init__(self, flood=b""):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.flood = flood
        self.conns = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        try:
            conn, _ = self.listener.accept()
        except OSError:
            return
        self.conns.append(conn)
        try:
            conn.sendall(b"Hello.\r\n")
            while self.flood:
                conn.sendall(self.flood)
        except OSError:
            pass

    def stop(self):
        self.listener.close()
        for conn in self.conns:
            conn.close()


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class HostileRemote(unittest.TestCase):
    def start(self, remote):
        self.remote = remote
        self.ws = workspace(self)
        self.addCleanup(remote.stop)
        demo = self.ws.join("demo")
        subprocess.run([MAKE_DEMO, demo, str(remote.port)], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(demo, "WREN.PRM"), "wb") as f:
            f.write(TONE_DIALLING)
        with open(os.path.join(demo, "WRENDIAL.TXT"), "w") as f:
            f.write(f"503-555-0190 127.0.0.1:{remote.port} raw ansi\n")
        # COM1 is the built-in modem, with the demo's phone book.
        for name in ("WRENFOLD_COM1", "WRENFOLD_PHONEBOOK"):
            if name in os.environ:
                self.addCleanup(os.environ.__setitem__, name, os.environ.pop(name))
        prog = self.ws.start(WRENFD82, demo)
        self.demo = demo
        return prog

    def call(self, prog):
        open_terminal_on_demo_card(prog)
        prog.send("M-d")
        prog.wait_at(25, 1, "ON-LINE")

    def leave_and_quit(self, prog):
        prog.send("M-x")
        prog.wait_at(15, 12, "Brightwater BBS", timeout=KEY_ACTS)
        prog.send("M-x")
        self.assertEqual(prog.exit_status(), 0)

    def test_a_flood_of_position_requests_leaves_the_keys_live(self):
        prog = self.start(DeafRemote(flood=b"\x1b[6n" * 4096))
        self.call(prog)
        prog.send("M-h")
        prog.wait_at(4, 55, " ESC = End Call", timeout=KEY_ACTS)
        prog.send("Space")
        prog.wait_until(lambda: " ESC = End Call" not in prog.screen(), "the help box stayed",
                        timeout=KEY_ACTS)
        self.leave_and_quit(prog)

    def test_a_paste_past_the_bound_to_a_remote_that_never_reads(self):
        prog = self.start(DeafRemote())
        self.call(prog)
        prog.wait_for("Hello.")
        paste = self.ws.join("paste")
        with open(paste, "w") as f:
            f.write("x" * (70 * 1024))
        subprocess.run(["tmux", "-L", prog.socket, "load-buffer", "-b", "paste", paste],
                       check=True)
        subprocess.run(["tmux", "-L", prog.socket, "paste-buffer", "-b", "paste", "-t",
                        prog.name], check=True)
        prog.send("M-h")
        prog.wait_at(4, 55, " ESC = End Call", timeout=KEY_ACTS)
        prog.send("Space")
        self.leave_and_quit(prog)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
