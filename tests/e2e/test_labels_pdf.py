"""Labels as PDF from the real wrenfd82 in tmux: into a directory, and through a stand-in lp."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import have_tmux, workspace  # noqa: E402

WRENFD82, DAT2WFL, MAKE_DEMO = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)


def pdf_text(path):
    return subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True,
                          check=True).stdout


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:")))


def wait_blank(prog, row, width):
    """Waits until the row's first columns are blank (tmux leaves out trailing blanks)."""
    def blank():
        lines = prog.screen().splitlines()
        return len(lines) < row or lines[row - 1][:width].strip() == ""
    prog.wait_until(blank, f"row {row} is not blank")


def path_without_lp():
    """The PATH with every directory that holds an lp taken out."""
    dirs = os.environ.get("PATH", "/usr/bin:/bin").split(":")
    return ":".join(d for d in dirs if d and not os.path.exists(os.path.join(d, "lp")))


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and shutil.which("pdftotext"),
                     "tmux, poppler-utils or the binaries are missing")
class LabelsAsPdf(unittest.TestCase):
    def start(self, ws, env):
        demo = ws.join("demo")
        subprocess.run([MAKE_DEMO, demo], check=True)
        full_env = {"WRENFOLD_COM1": "", "WRENFOLD_LABELS": "5160"}
        full_env.update(env)
        prog = ws.start(WRENFD82, demo, env=full_env)
        prog.wait_for("PRESS ANY KEY TO CONTINUE")
        prog.send("Enter")
        prog.wait_for("CARDS:  12")
        return prog, demo

    def test_alt_p_and_alt_q_write_a_file_each_and_show_its_name(self):
        ws = workspace(self)
        base = ws.path
        prog, demo = self.start(ws, {"WRENFOLD_PRINTER": "pdf:PRINTS"})
        prints = os.path.join(demo, "PRINTS")
        prog.send("M-p")
        prog.wait_at(25, 1, "PRINTS/LABELS-")
        row = prog.screen().splitlines()[24]
        name = row.split()[0]
        self.assertRegex(name, r"^PRINTS/LABELS-\d{8}-\d{6}\.pdf$")
        one = os.path.join(demo, name)
        self.assertIn("Rosalind Abernathy", pdf_text(one))
        self.assertEqual(pdf_pages(one), 1)
        # The name stays until the next key, which then does its own work.
        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        wait_blank(prog, 25, len(name))

        prog.send("M-q")
        prog.wait_until(lambda: len(os.listdir(prints)) == 2, "no second file")
        prog.wait_at(25, 1, "PRINTS/LABELS-")
        second = prog.screen().splitlines()[24].split()[0]
        self.assertNotEqual(second, name)
        every = pdf_text(os.path.join(demo, second))
        for label in ("Rosalind Abernathy", "Brightwater BBS", "Renée Dumont"):
            self.assertIn(label, every)
        self.assertEqual(pdf_pages(os.path.join(demo, second)), 1)
        prog.quit("M-x")

    def test_lp_queue_gets_the_pdf_from_a_stand_in_lp(self):
        ws = workspace(self)
        base = ws.path
        bin_dir = os.path.join(base, "bin")
        os.mkdir(bin_dir)
        got = os.path.join(base, "got.pdf")
        args = os.path.join(base, "args")
        with open(os.path.join(bin_dir, "lp"), "w") as f:
            f.write('#!/bin/sh\necho "$@" > %s\ncat > %s\n' % (args, got))
        os.chmod(os.path.join(bin_dir, "lp"), 0o755)
        prog, demo = self.start(ws, {"WRENFOLD_PRINTER": "lp:office",
                                       "PATH": bin_dir + ":" + path_without_lp()})
        prog.send("M-p")
        prog.wait_until(lambda: os.path.exists(args), "lp was not run")
        prog.wait_until(lambda: "Rosalind Abernathy" in pdf_text(got), "no PDF for lp")
        with open(args) as f:
            self.assertEqual(f.read(), "-d office\n")
        wait_blank(prog, 25, 9)
        self.assertNotIn("FAULT", prog.screen())

    def test_missing_lp_is_a_printer_fault_and_the_screen_comes_back(self):
        ws = workspace(self)
        base = ws.path
        prog, demo = self.start(ws, {"WRENFOLD_PRINTER": "lp:", "PATH": path_without_lp()})
        card_file = os.path.join(demo, "WREN.WFL")
        with open(card_file, "rb") as f:
            before = f.read()
        prog.send("M-p")
        prog.wait_at(25, 20, "DEVICE FAULT - PRESS ANY KEY")
        prog.send("Enter")
        wait_blank(prog, 25, 65)
        prog.wait_at(15, 12, "Abernathy, Rosalind")
        with open(card_file, "rb") as f:
            self.assertEqual(f.read(), before)
        prog.send("Down")
        prog.wait_at(15, 12, "Brightwater BBS")
        prog.quit("M-x")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
