#!/usr/bin/env python3
"""wflcards as scripts and users meet it: the real binary, its output, its exit status, and the
progress line that only a terminal sees.

Usage: test_wflcards.py WRENFD82 DAT2WFL MAKE_DEMO (wflcards is built beside them)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from wflcards_files import *  # noqa: E402,F401,F403

WFLCARDS = None


class Wflcards(unittest.TestCase):
    def setUp(self):
        self.dir = workspace(self, prefix="wren-wflcards-").path
        with open(os.path.join(self.dir, "people.vcf"), "wb") as f:
            f.write(vcards(3000))

    def run_piped(self, *args):
        return subprocess.run([WFLCARDS, *args], cwd=self.dir, capture_output=True, timeout=60)

    def run_on_terminal(self, *args):
        """Runs with all three standard streams on a terminal; returns what it showed."""
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.dir)
            os.execv(WFLCARDS, [WFLCARDS, *args])
        shown = b""
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        return os.waitstatus_to_exitcode(status), shown

    def test_progress_only_on_a_terminal(self):
        status, shown = self.run_on_terminal("import", "people.vcf", "ON.WFL")
        self.assertEqual(status, 0)
        self.assertIn(b"3000 contacts read", shown)
        self.assertIn(b"read 3000, added 3000,", shown)

        piped = self.run_piped("import", "people.vcf", "OFF.WFL")
        self.assertEqual(piped.returncode, 0)
        self.assertEqual(piped.stderr, b"")
        self.assertTrue(piped.stdout.startswith(b"read 3000, added 3000, skipped as duplicates 0"))
        with open(os.path.join(self.dir, "ON.WFL"), "rb") as a, \
                open(os.path.join(self.dir, "OFF.WFL"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_exit_status_of_each_command(self):
        self.assertEqual(self.run_piped("import", "people.vcf", "LIST.WFL").returncode, 0)
        # The same contacts again are all duplicates.
        again = self.run_piped("import", "people.vcf", "LIST.WFL")
        self.assertEqual(again.returncode, 1)
        self.assertIn(b"skipped as duplicates 3000", again.stdout)
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "LIST.WFL")), 3000 * 208)
        self.assertEqual(self.run_piped("import", "missing.vcf", "LIST.WFL").returncode, 2)
        self.assertEqual(self.run_piped("export", "LIST.WFL", "out.csv").returncode, 0)
        query = self.run_piped("query", "person 0299", "LIST.WFL")
        expected = b"".join(b"Person 0299%d\t555-0299%d\t\n" % (k, k) for k in range(10))
        self.assertEqual((query.returncode, query.stdout), (0, expected))
        self.assertEqual(self.run_piped("query", "nobody", "LIST.WFL").returncode, 1)
        self.assertEqual(self.run_piped().returncode, 2)


if __name__ == "__main__":
    WFLCARDS = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "wflcards")
    unittest.main(argv=sys.argv[:1])
