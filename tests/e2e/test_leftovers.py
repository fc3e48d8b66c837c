"""What a wrenfd82 stopped part-way left in its directory is gone after the next start: a
save's NAME.$$$ beside a note and WREN.PRM, a deletion's WREN.TMP, a transfer's
.wren-arrivals.* directory (whose finished file is moved in, the cut one removed), and a
torn last record is kept in WREN.BAD instead of becoming a card."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import Workspace, have_tmux  # noqa: E402

WRENFD82 = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None

RECORD = 208
SETTINGS = (b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n' + b'"",' * 5
            + b'""\r\n')


def card(name):
    return name.encode().ljust(RECORD)


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class Leftovers(unittest.TestCase):
    def test_the_next_start_finishes_or_removes_each(self):
        with Workspace() as ws:
            cwd = ws.path
            def put(name, data):
                os.makedirs(os.path.dirname(os.path.join(cwd, name)), exist_ok=True)
                with open(os.path.join(cwd, name), "wb") as f:
                    f.write(data)

            put("WREN.PRM", SETTINGS)
            put("WREN.PRM.$$$", SETTINGS[:20])
            cards = card("Able") + card("Baker") + card("Cole")
            put("WREN.WFL", cards + b"torn" * 20)
            put("WREN.TMP", card("Able") + card("Cole"))  # a deletion of Baker, killed
            put("10-00-00.41", b"the note")
            put("10-00-00.41.$$$", b"the no")
            put(".wren-arrivals.k1ll3d/REPORT.TXT", b"whole report")
            os.utime(os.path.join(cwd, ".wren-arrivals.k1ll3d/REPORT.TXT"), (1000000, 1000000))
            put(".wren-arrivals.k1ll3d/HALF.TXT", b"half")
            prog = ws.start(WRENFD82, cwd, env={"WRENFOLD_COM1": ""})
            try:
                prog.wait_for("PRESS ANY KEY TO CONTINUE")
                prog.send("Enter")
                prog.wait_for("CARDS:  3")
                prog.wait_for("TORN RECORD IN WREN.BAD")
                prog.send("M-x")
                self.assertEqual(prog.exit_status(), 0)
            finally:
                prog.close()
            left = sorted(n for n in os.listdir(cwd) if not n.startswith(".exit-status"))
            self.assertEqual(left, ["10-00-00.41", "REPORT.TXT", "WREN.BAD", "WREN.PRM",
                                    "WREN.WFL"])
            with open(os.path.join(cwd, "WREN.WFL"), "rb") as f:
                self.assertEqual(f.read(), cards)
            with open(os.path.join(cwd, "WREN.BAD"), "rb") as f:
                self.assertEqual(f.read(), b"torn" * 20)
            with open(os.path.join(cwd, "REPORT.TXT"), "rb") as f:
                self.assertEqual(f.read(), b"whole report")
            with open(os.path.join(cwd, "10-00-00.41"), "rb") as f:
                self.assertEqual(f.read(), b"the note")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
