"""Farwire's SSH calls that fail: a refused port is BUSY; a server that closes during the key
exchange is no call, and says so."""
import os
import socket
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import CARD_NUMBER, SshCallTest, free_port  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


def closing_server():
    """A server that greets as SSH does and closes as soon as the key exchange begins."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)

    def serve():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            conn.sendall(b"SSH-2.0-Closer\r\n")
            conn.recv(65536)
            conn.close()
    threading.Thread(target=serve, daemon=True).start()
    return listener


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO, "tmux or the binaries are missing")
class FarwireSshFaults(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)

    def test_refused_port_is_busy_and_a_close_in_the_key_exchange_no_call(self):
        closer = closing_server()
        self.write_demo_file("WRENDIAL.TXT",
                             f"{CARD_NUMBER}  localhost:{free_port()}  ssh\n"
                             f"555-0301  localhost:{closer.getsockname()[1]}  ssh\n")
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-d")
            prog.wait_at(25, 1, "BUSY")
            prog.wait_at(25, 1, "▒▒▒▒")
            # The second entry, dialled by hand in modem command mode.
            prog.send("M-a")
            prog.wait_for("<ENTER MODEM$ - ESC TO RETURN>")
            prog.send("-l", "ATDT555-0301")
            prog.send("Enter")
            prog.wait_for("during the key exchange")
            prog.wait_for("NO CARRIER")
        finally:
            prog.close()
            closer.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
