"""wrenfd82 killed (SIGKILL) at random moments while it sorts or deletes in a 30,000-card file.

After each kill the directory is opened as the next start opens it, and every card must be
there exactly once: the deleted card at most missing (or still marked "~"), the modified one
old or new, nothing torn.
"""
import os
import random
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import TmuxProgram, have_tmux, workspace  # noqa: E402

WRENFD82 = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None

RECORD = 208
CARDS = 30000
RUNS = 36
SETTINGS = (b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n' + b'"",' * 5
            + b'""\r\n')
# Files beside the card file that neither a sort nor a deletion may touch.
BYSTANDERS = {"WREN.PRM": SETTINGS, "OTHER.WFL": b"o" * 2 * RECORD, "letter.txt": b"not ours"}


def card(i):
    fields = [("Person %05d" % i, 32), ("%d Long Road" % i, 32), ("Springfield", 26),
              ("IL", 20), ("62701", 10), ("555-%04d" % (i % 10000), 18), ("", 18),
              ("card number %d" % i, 40), ("", 12)]
    return b"".join(text.encode().ljust(width)[:width] for text, width in fields)


def marked(record):
    return b"~".ljust(32) + record[32:]


def as_next_start_finds(workdir):
    """The card file's records as the next start opens it, taking back a deletion's backup
    (or a temporary of whole records) when the card file is missing."""
    path = os.path.join(workdir, "WREN.WFL")
    if not os.path.exists(path):
        for name in ("WREN.BAK", "WREN.TMP"):
            other = os.path.join(workdir, name)
            size = os.path.getsize(other) if os.path.isfile(other) else 0
            if name == "WREN.BAK" and os.path.isfile(other) or size and size % RECORD == 0:
                os.rename(other, path)
                break
    with open(path, "rb") as f:
        return f.read()


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binary is missing")
class KilledMidChange(unittest.TestCase):
    def test_no_card_lost_whenever_the_program_is_killed(self):
        rng = random.Random(20261220)
        records = [card(i) for i in range(1, CARDS + 1)]
        original = b"".join(records)
        base = workspace(self, prefix="wren-e2e-kill-").path
        outcomes = {"unchanged": 0, "changed": 0}
        for run in range(RUNS):
            deleting = run % 2 == 1
            target = rng.randrange(1, 40)  # the card worked on, a few steps from the first
            delay = rng.uniform(0.0, 0.06)
            workdir = os.path.join(base, "run%02d" % run)
            os.mkdir(workdir)
            for name, content in BYSTANDERS.items():
                with open(os.path.join(workdir, name), "wb") as f:
                    f.write(content)
            with open(os.path.join(workdir, "WREN.WFL"), "wb") as f:
                f.write(original)
            with TmuxProgram(WRENFD82, workdir, env={"WRENFOLD_COM1": ""}) as prog:
                prog.wait_for("PRESS ANY KEY TO CONTINUE")
                prog.send("Enter")
                prog.wait_for("CARDS:  30000")
                # Home then Down: the worked-on card is card `target`.
                prog.send("Home", *(["Down"] * (target - 1)))
                prog.wait_for("Person %05d" % target)
                if deleting:
                    prog.send("C-d", "y", "Enter")
                else:
                    prog.send("M-m", "-l", "Zed ")
                    prog.send("Escape")
                time.sleep(delay)
                prog.kill()
            where = "run %d (%s card %d, killed after %.3f s)" % (
                run, "deleting" if deleting else "modifying", target, delay)
            data = as_next_start_finds(workdir)
            self.check(records, data, target - 1, deleting, where)
            for name, content in BYSTANDERS.items():
                with open(os.path.join(workdir, name), "rb") as f:
                    self.assertEqual(f.read(), content, where + ": " + name + " touched")
            outcomes["unchanged" if data == original else "changed"] += 1
            shutil.rmtree(workdir)
        print("kills: %(unchanged)d before any change, %(changed)d after" % outcomes)

    def check(self, records, data, worked_on, deleting, where):
        self.assertEqual(len(data) % RECORD, 0, where + ": a torn record")
        found = [data[i:i + RECORD] for i in range(0, len(data), RECORD)]
        self.assertEqual(len(set(found)), len(found), where + ": a card twice")
        was = records[worked_on]
        others = set(records) - {was}
        extra = [r for r in found if r not in others]
        self.assertEqual(others - set(found), set(), where + ": cards lost")
        self.assertLessEqual(len(extra), 1, where + ": cards from nowhere")
        if deleting:
            self.assertTrue(all(r in (was, marked(was)) for r in extra), where)
        else:
            # The card as it was or as modified: only its name changed.
            self.assertEqual(len(extra), 1, where + ": the modified card lost")
            self.assertEqual(extra[0][32:], was[32:], where)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
