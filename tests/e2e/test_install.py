#!/usr/bin/env python3
"""The installation: installed into a DESTDIR, the launcher run from there with an empty HOME,
every program's --help and --version, and the manual pages (the Debian package is
test_install_package.py).

Usage: test_install.py WRENFD82 [ignored...]  (the build directory is that of WRENFD82)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from tmux_harness import TmuxProgram, have_tmux

BUILD = os.path.dirname(os.path.abspath(sys.argv[1])) if len(sys.argv) > 1 else "build"
PREFIX = "/usr/local"
PROGRAMS = ["wrenfd82", "dat2wfl", "wflcards", "wrenfold"]
PAGES = ["man1/wrenfd82.1", "man1/wrenfold.1", "man1/dat2wfl.1", "man1/wflcards.1",
         "man5/wrenfold-files.5"]
VARIABLES = ["WRENFOLD_COM1", "WRENFOLD_COM2", "WRENFOLD_PHONEBOOK", "WRENFOLD_PRINTER",
             "WRENFOLD_LABELS", "WRENFOLD_LINE", "WRENFOLD_USER_ENV", "WRENFOLD_USER_ZDOTDIR",
             "WRENFOLD_HOME"]


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="wren-install-")
        cls.dest = os.path.join(cls.dir, "dest")
        done = run("cmake", "--install", BUILD, "--prefix", PREFIX,
                   env=dict(os.environ, DESTDIR=cls.dest))
        assert done.returncode == 0, done.stderr
        cls.root = cls.dest + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def test_the_layout(self):
        for program in PROGRAMS:
            self.assertTrue(os.access(self.path("bin", program), os.X_OK), program)
        for program in ["QMXFER", "DSZ", "TCQB"]:
            self.assertTrue(os.access(self.path("lib", "wrenfold", program), os.X_OK), program)
        with open(self.path("share", "wrenfold", "WREN.PRM"), "rb") as f:
            self.assertEqual(f.read(), b'"1","P","WREN.WFL","ATV1",""\r\n'
                                       b'"","","","","",""\r\n"","","","","",""\r\n')
        self.assertGreater(os.path.getsize(self.path("share", "wrenfold", "WRENAREA.TXT")), 1000)

    def test_help_and_version_touch_nothing(self):
        work = tempfile.mkdtemp(dir=self.dir)
        for program in PROGRAMS:
            exe = self.path("bin", program)
            version = run(exe, "--version", cwd=work)
            self.assertEqual((version.returncode, version.stderr), (0, ""), program)
            self.assertRegex(version.stdout, r"^%s \d+\.\d+\.\d+\n$" % program)
            helped = run(exe, "--help", cwd=work)
            self.assertEqual(helped.returncode, 0, program)
            self.assertTrue(helped.stdout.startswith("usage: "), program)
            self.assertNotIn("\x1b", helped.stdout, program)  # no screen drawn
            wrong = run(exe, "--no-such-option", cwd=work)
            self.assertEqual((wrong.returncode, wrong.stdout), (2, ""), program)
            self.assertIn("usage: ", wrong.stderr, program)
        self.assertEqual(os.listdir(work), [])

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_manual_pages_render_without_warnings(self):
        for page in PAGES:
            source = self.path("share", "man", page + ".gz")
            text = subprocess.run(["gzip", "-dc", source], capture_output=True, check=True).stdout
            done = subprocess.run(["groff", "-ww", "-z", "-t", "-man"], input=text,
                                  capture_output=True)
            self.assertEqual((done.returncode, done.stderr), (0, b""), page)
        environment = ""
        for page in PAGES[:4]:
            environment = subprocess.run(["gzip", "-dc", self.path("share", "man", page + ".gz")],
                                         capture_output=True, text=True, check=True).stdout
            section = environment.split(".SH ENVIRONMENT")[1].split(".SH ")[0]
            for variable in VARIABLES:
                self.assertIn(variable, section, page)

    @unittest.skipUnless(have_tmux(), "tmux is not installed")
    def test_the_launcher_makes_a_card_directory_and_reuses_it(self):
        home = tempfile.mkdtemp(dir=self.dir)
        elsewhere = tempfile.mkdtemp(dir=self.dir)
        env = {"HOME": home, "WRENFOLD_COM1": "none", "XDG_DATA_HOME": ""}
        launcher = self.path("bin", "wrenfold")
        cards = os.path.join(home, ".local", "share", "wrenfold")
        where = run(launcher, "--where", cwd=elsewhere, env=dict(os.environ, **env))
        self.assertEqual(where.stdout, cards + "\n")
        self.assertFalse(os.path.exists(cards))

        with TmuxProgram(launcher + "; sleep 0.2; " + launcher, elsewhere, env=env) as prog:
            prog.wait_for("PRESS ANY KEY TO CONTINUE")  # the modem that is not there
            prog.send("Enter")
            # An empty card file starts card entry at once; the card typed is kept.
            prog.wait_for("Data File:")
            prog.send("-l", "Zed Newcomer")
            prog.send("Escape")
            prog.wait_for("Zed Newcomer")
            prog.send("M-x")
            prog.wait_for("PRESS ANY KEY TO CONTINUE")
            prog.send("Enter")
            prog.wait_at(15, 12, "Zed Newcomer")
            prog.quit("M-x")
            lines = [line for line in prog.screen().splitlines() if "new card directory" in line]
            self.assertEqual(len(lines), 1, prog.screen())
        self.assertEqual(sorted(n for n in os.listdir(cards) if not n.startswith(".")),
                         ["WREN.PRM", "WREN.WFL", "WRENAREA.TXT"])
        self.assertFalse(os.path.islink(os.path.join(cards, "WREN.PRM")))
        self.assertEqual(os.listdir(elsewhere), [])

    @unittest.skipUnless(have_tmux(), "tmux is not installed")
    def test_without_settings_wrenfd82_says_so_and_fails(self):
        work = tempfile.mkdtemp(dir=self.dir)
        with TmuxProgram(self.path("bin", "wrenfd82") + " 2>err.txt", work) as prog:
            prog.wait_for("Wrenfold can't find WREN.PRM")
            prog.quit(status=1, timeout=60)
        with open(os.path.join(work, "err.txt")) as f:
            self.assertEqual(len(f.read().splitlines()), 1)

    def test_uninstall_removes_what_was_installed(self):
        copy = tempfile.mkdtemp(dir=self.dir)
        env = dict(os.environ, DESTDIR=copy)
        self.assertEqual(run("cmake", "--install", BUILD, "--prefix", PREFIX, env=env).returncode, 0)
        self.assertEqual(run("cmake", "--build", BUILD, "--target", "uninstall", env=env).returncode, 0)
        left = [os.path.join(d, f) for d, _, files in os.walk(copy) for f in files]
        self.assertEqual(left, [])
        self.assertFalse(os.path.exists(os.path.join(copy + PREFIX, "lib", "wrenfold")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
