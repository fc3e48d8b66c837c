"""Labels from the real wrenfd82 in tmux with no printer set up: a PDF in PRINTS/ where the
machine has no print server, the default queue of a stand-in lp where it has one."""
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


def pdf_text_so_far(path):
    """The text of a PDF that may still be being written: none until it reads whole."""
    done = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else ""


def path_without_print_tools():
    """The PATH with every directory that holds an lp or an lpstat taken out."""
    dirs = os.environ.get("PATH", "/usr/bin:/bin").split(":")
    return ":".join(d for d in dirs if d and not any(
        os.path.exists(os.path.join(d, tool)) for tool in ("lp", "lpstat")))


@unittest.skipUnless(have_tmux() and WRENFD82 and MAKE_DEMO and shutil.which("pdftotext"),
                     "tmux, poppler-utils or the binaries are missing")
class LabelsWithNoSetting(unittest.TestCase):
    def setUp(self):
        self.ws = workspace(self)

    def start(self, path):
        demo = self.ws.join("demo")
        subprocess.run([MAKE_DEMO, demo], check=True)
        # An empty setting is no setting.
        env = {"WRENFOLD_COM1": "", "WRENFOLD_LABELS": "5160", "WRENFOLD_PRINTER": "",
               "LPDEST": "", "PRINTER": "", "PATH": path}
        prog = self.ws.start(WRENFD82, demo, env=env)
        prog.wait_for("PRESS ANY KEY TO CONTINUE")
        prog.send("Enter")
        prog.wait_for("CARDS:  12")
        return prog, demo

    def test_without_a_print_server_the_label_is_a_pdf_in_prints(self):
        prog, demo = self.start(path_without_print_tools())
        prog.send("M-p")
        prog.wait_at(25, 1, "PRINTS/LABELS-")
        name = prog.screen().splitlines()[24].split()[0]
        self.assertRegex(name, r"^PRINTS/LABELS-\d{8}-\d{6}\.pdf$")
        prog.wait_until(lambda: "Rosalind Abernathy" in pdf_text_so_far(os.path.join(demo, name)),
                        "the PDF does not hold the card's label")
        self.assertNotIn("FAULT", prog.screen())
        prog.send("M-x")
        self.assertEqual(prog.exit_status(), 0)

    def test_a_default_queue_gets_the_pdf_through_lp(self):
        base = self.ws.path
        bin_dir = os.path.join(base, "bin")
        os.mkdir(bin_dir)
        got = os.path.join(base, "got.pdf")
        args = os.path.join(base, "args")
        with open(os.path.join(bin_dir, "lp"), "w") as f:
            # Each file is moved in whole: args being there says that lp is done.
            f.write('#!/bin/sh\ncat > %s.part && mv %s.part %s\n'
                    'echo "$@" > %s.part && mv %s.part %s\n' % (got, got, got, args, args, args))
        with open(os.path.join(bin_dir, "lpstat"), "w") as f:
            f.write("#!/bin/sh\necho 'system default destination: office'\n")
        for tool in ("lp", "lpstat"):
            os.chmod(os.path.join(bin_dir, tool), 0o755)
        prog, demo = self.start(bin_dir + ":" + path_without_print_tools())
        prog.send("M-p")
        prog.wait_until(lambda: os.path.exists(args), "lp was not run")
        self.assertIn("Rosalind Abernathy", pdf_text(got))
        with open(args) as f:
            self.assertEqual(f.read(), "\n", "the default queue: no -d")
        self.assertFalse(os.path.exists(os.path.join(demo, "PRINTS")))
        self.assertNotIn("FAULT", prog.screen())
        prog.send("M-x")
        self.assertEqual(prog.exit_status(), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
