#!/usr/bin/env python3
"""tools/install-deps on a machine without the build tools: a PATH that holds only stand-ins.

Usage: test_install_deps.py [ignored...]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "install-deps")
RUN_PACKAGES = ["make", "cmake", "ninja-build", "g++", "lrzsz"]


class FakeMachine:
    """A directory of stand-in commands that is the whole PATH of a run."""

    def __init__(self, uid):
        self.dir = tempfile.mkdtemp(prefix="wren-install-deps-")
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        self.apt_log = os.path.join(self.dir, "apt-get.log")
        self.command("id", "echo %d" % uid)

    def command(self, name, body="exit 0"):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)

    def with_apt_get(self):
        self.command("apt-get", 'echo "$*" >> %s' % self.apt_log)

    def apt_calls(self):
        if not os.path.exists(self.apt_log):
            return []
        with open(self.apt_log) as f:
            return f.read().splitlines()

    def run(self, *args):
        return subprocess.run(["/bin/sh", SCRIPT, *args], env={"PATH": self.bin},
                              capture_output=True, text=True, timeout=30)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class InstallDeps(unittest.TestCase):
    def machine(self, uid):
        m = FakeMachine(uid)
        self.addCleanup(m.close)
        return m

    def test_root_installs_only_what_the_goal_lacks_after_an_update(self):
        m = self.machine(0)
        m.with_apt_get()
        run = m.run("run")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(m.apt_calls(), [
            "update", "install -y --no-install-recommends " + " ".join(RUN_PACKAGES)])

    def test_test_goal_adds_the_test_tools_and_skips_what_is_there(self):
        m = self.machine(0)
        m.with_apt_get()
        m.command("cmake")
        m.command("tmux")
        run = m.run("test")
        self.assertEqual(run.returncode, 0, run.stderr)
        install = m.apt_calls()[-1].split()
        self.assertIn("ninja-build", install)
        self.assertIn("python3", install)
        self.assertNotIn("cmake", install)
        self.assertNotIn("tmux", install)

    def test_nothing_missing_does_nothing(self):
        m = self.machine(1000)
        m.with_apt_get()
        for tool in ["make", "cmake", "ninja", "g++", "sz"]:
            m.command(tool)
        run = m.run("run")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))
        self.assertEqual(m.apt_calls(), [])

    def test_without_root_names_the_one_command_and_stops(self):
        m = self.machine(1000)
        m.with_apt_get()
        run = m.run("run")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(m.apt_calls(), [])
        commands = [line.strip() for line in run.stderr.splitlines() if "apt-get" in line]
        self.assertEqual(commands, [
            "sudo sh -c 'apt-get update && apt-get install -y --no-install-recommends "
            + " ".join(RUN_PACKAGES) + "'"])

    def test_without_apt_get_names_the_packages_and_stops(self):
        m = self.machine(0)
        run = m.run("run")
        self.assertEqual(run.returncode, 1)
        for package in RUN_PACKAGES:
            self.assertIn(package, run.stderr)

    def test_dry_run_prints_the_commands_instead(self):
        m = self.machine(0)
        m.with_apt_get()
        run = m.run("run", "--dry-run")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines(), [
            "apt-get update", "apt-get install -y --no-install-recommends " + " ".join(RUN_PACKAGES)])
        self.assertEqual(m.apt_calls(), [])

    def test_unknown_goal_is_refused(self):
        m = self.machine(0)
        m.with_apt_get()
        self.assertEqual(m.run("everything").returncode, 2)
        self.assertEqual(m.apt_calls(), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
