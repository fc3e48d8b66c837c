"""Farwire's SSH call logged in by the agent alone (no key in ~/.ssh), carrying a ZMODEM
download and upload byte for byte (the line lent to lrzsz), and ended by the remote's exit."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux  # noqa: E402
from ssh_call import AGENT, SshCallTest, have_openssh, keygen  # noqa: E402

ARGS = sys.argv[1:5] if len(sys.argv) >= 5 else (None,) * 4
WRENFD82, DAT2WFL, MAKE_DEMO, REMOTE = ARGS


@unittest.skipUnless(have_tmux() and have_openssh() and AGENT and shutil.which("sz") and
                     WRENFD82 and MAKE_DEMO, "tmux, OpenSSH, lrzsz or the binaries are missing")
class FarwireSshTransfer(SshCallTest, unittest.TestCase):
    def setUp(self):
        self.make_demo(MAKE_DEMO)
        agent_key = self.ws.join("agent_key")
        server = self.start_server(keygen(agent_key))
        self.start_agent(agent_key)
        with open(server.host_key + ".pub") as f:
            public = f.read().split()
        with open(self.home.known_hosts, "w") as f:
            f.write(f"[localhost]:{server.port} {public[0]} {public[1]}\n")

    def test_zmodem_both_ways_over_a_call_the_agent_logged_in(self):
        down = os.urandom(200_000) + bytes(range(256)) * 64
        up = bytes(range(256)) * 256 + os.urandom(100_000)
        with open(os.path.join(self.server.files, "DOWN.BIN"), "wb") as f:
            f.write(down)
        self.write_demo_file("UP.BIN", up)
        prog = self.open_terminal(WRENFD82)
        try:
            prog.send("M-d")
            prog.wait_at(25, 1, "ON-LINE")
            prog.wait_for("remote$")
            prog.send("-l", "sz DOWN.BIN")
            prog.send("Enter")
            prog.send("NPage")
            prog.wait_at(11, 34, " ZMODEM ")
            prog.send("Enter")
            prog.wait_at(25, 1, "ON-LINE", timeout=30)
            received = os.path.join(self.demo, "DOWN.BIN")
            prog.wait_until(lambda: os.path.exists(received), "the download")
            with open(received, "rb") as f:
                self.assertEqual(f.read(), down)

            prog.send("-l", "rz")
            prog.send("Enter")
            prog.send("PPage")
            prog.wait_at(11, 34, " ZMODEM ")
            prog.send("Enter")
            prog.wait_at(2, 19, "FILENAME.EXT:")
            prog.send("-l", "UP.BIN")
            prog.send("Enter")
            sent = os.path.join(self.server.files, "UP.BIN")
            prog.wait_until(lambda: os.path.exists(sent) and os.path.getsize(sent) == len(up),
                            "the upload", timeout=30)
            prog.wait_at(25, 1, "ON-LINE", timeout=30)
            with open(sent, "rb") as f:
                self.assertEqual(f.read(), up)

            prog.send("-l", "exit")
            prog.send("Enter")
            prog.wait_at(25, 1, "OFF-LINE")
        finally:
            prog.close()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
