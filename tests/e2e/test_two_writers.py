"""Two programs on one card file: a second wrenfd82 reads only and says so, and an import
while wrenfd82 has the file open loses nothing, whether the import waits its turn or runs."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402

WRENFD82 = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
# Built beside wrenfd82.
WFLCARDS = os.path.join(os.path.dirname(WRENFD82), "wflcards") if WRENFD82 else None

RECORD = 208
SETTINGS = (b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n' + b'"",' * 5
            + b'""\r\n')
IN_USE = "CARD FILE IN USE - READ ONLY"


def card(name):
    return name.encode().ljust(RECORD)


def names(directory):
    with open(os.path.join(directory, "WREN.WFL"), "rb") as f:
        data = f.read()
    return sorted(data[at:at + 32].decode("cp437").rstrip() for at in range(0, len(data), RECORD))


def start(ws):
    prog = ws.start(WRENFD82, ws.path, env={"WRENFOLD_COM1": ""})
    prog.wait_for("PRESS ANY KEY TO CONTINUE")
    prog.send("Enter")
    prog.wait_for("CARDS:")
    return prog


def add(prog, name, count):
    prog.send("M-a")
    prog.wait_for("Data File:")
    prog.send("-l", name)
    prog.send("Escape")
    prog.wait_at(1, 35, "CARDS:  %d " % count)


@unittest.skipUnless(have_tmux() and WRENFD82, "tmux or the binaries are missing")
class TwoWriters(unittest.TestCase):
    def setUp(self):
        self.ws = workspace(self)
        self.dir = self.ws.path
        with open(os.path.join(self.dir, "WREN.PRM"), "wb") as f:
            f.write(SETTINGS)
        with open(os.path.join(self.dir, "WREN.WFL"), "wb") as f:
            f.write(card("Able") + card("Baker"))

    def quit(self, prog):
        prog.send("M-x")
        self.assertEqual(prog.exit_status(), 0)

    def test_a_second_program_reads_only_and_loses_nothing(self):
        first = start(self.ws)
        second = start(self.ws)
        second.wait_at(25, 1, IN_USE)
        # Each key that would write is refused, and writes nothing.
        for sends in ([["M-a"]], [["C-d", "y", "Enter"]], [["C-e", "C-i"]],
                      [["M-m"], ["-l", "Zed"]], [["C-n"], ["-l", "note"], ["C-s"]]):
            for keys in sends:
                second.send(*keys)
        second.send("Escape")
        second.wait_until(lambda: "FileName:" not in second.screen(), "the notepad stayed")
        # Keys are taken in order: once the last one has moved to the last card, the ones
        # before it are done.
        second.send("End")
        second.wait_at(15, 12, "Baker")
        second.wait_at(25, 1, IN_USE)
        self.assertEqual(names(self.dir), ["Able", "Baker"])
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["WREN.PRM", "WREN.WFL", "WRENFILE"] +
                                [n for n in os.listdir(self.dir) if n.startswith(".exit-status")]))
        # The writer goes on as ever.
        add(first, "Cole", 3)
        # The count on the screen may come before the card file's write.
        first.wait_until(lambda: names(self.dir) == ["Able", "Baker", "Cole"],
                         "the writer's new card is not in the file")
        self.quit(second)
        self.quit(first)
        self.assertEqual(names(self.dir), ["Able", "Baker", "Cole"])

    @unittest.skipUnless(WFLCARDS and os.path.exists(WFLCARDS), "wflcards is missing")
    def test_an_import_while_the_program_is_open_loses_nothing(self):
        with open(os.path.join(self.dir, "in.vcf"), "w") as f:
            for i in range(40):
                f.write("BEGIN:VCARD\nN:Imported;Person %02d\nEND:VCARD\n" % i)
        prog = start(self.ws)
        done = subprocess.run([WFLCARDS, "import", "in.vcf", "WREN.WFL"], cwd=self.dir,
                              capture_output=True, timeout=30)
        imported = ["Imported, Person %02d" % i for i in range(40)]
        if done.returncode == 0:
            expected_after_import = sorted(["Able", "Baker"] + imported)
        else:
            # Refused while the file is another program's to write: said, and nothing changed.
            self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
            self.assertTrue(done.stderr.strip())
            expected_after_import = ["Able", "Baker"]
        self.assertEqual(names(self.dir), expected_after_import)
        # The program's next change is made on the file as it now is.
        add(prog, "Cole", len(expected_after_import) + 1)
        self.quit(prog)
        self.assertEqual(names(self.dir), sorted(expected_after_import + ["Cole"]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
