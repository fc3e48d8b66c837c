#!/usr/bin/env python3
"""The Debian package: what it holds, what it depends on, how its description reads, and what
lintian says of it.

Usage: test_install_package.py WRENFD82 [ignored...]  (the build directory is that of WRENFD82)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.dirname(os.path.abspath(sys.argv[1])) if len(sys.argv) > 1 else "build"


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


@unittest.skipUnless(shutil.which("dpkg-deb") and shutil.which("cpack"), "no dpkg-deb or cpack")
class DebianPackage(unittest.TestCase):
    def test_the_package_holds_the_installation_and_names_its_dependencies(self):
        out = tempfile.mkdtemp(prefix="wren-deb-")
        self.addCleanup(shutil.rmtree, out, True)
        made = run("cpack", "-G", "DEB", "-B", out, "--config",
                   os.path.join(BUILD, "CPackConfig.cmake"), cwd=BUILD)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        self.assertEqual(len(debs), 1, os.listdir(out))
        deb = os.path.join(out, debs[0])
        contents = run("dpkg-deb", "--contents", deb).stdout
        for path in ["./usr/bin/wrenfd82", "./usr/bin/wrenfold", "./usr/lib/wrenfold/DSZ",
                     "./usr/share/wrenfold/WREN.PRM", "./usr/share/man/man5/wrenfold-files.5.gz",
                     "./usr/share/doc/wrenfold/copyright"]:
            self.assertIn(path, contents)
        depends = run("dpkg-deb", "--field", deb, "Depends").stdout
        for package in ["lrzsz", "libcairo2", "libicu"]:
            self.assertIn(package, depends)
        names = [d.split()[0] for d in depends.split(",")]
        self.assertEqual(len(names), len(set(names)), depends)
        # One space before each line of the long description: two would show it verbatim.
        description = run("dpkg-deb", "--field", deb, "Description").stdout.splitlines()
        for line in description[1:]:
            self.assertRegex(line, r"^ [^ ]", description)
        if shutil.which("lintian"):
            checked = run("lintian", "--no-tag-display-limit", deb)
            faults = [line for line in checked.stdout.splitlines() if line[:2] in ("E:", "W:")]
            self.assertEqual(faults, [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
