"""Runs a program in a detached tmux session of 80 x 25 and reads its screen."""
import os
import shutil
import subprocess
import time
import uuid


class TmuxProgram:
    def __init__(self, command, cwd, width=80, height=25, env=None):
        self.name = "wren-" + uuid.uuid4().hex[:10]
        self.socket = "wren-e2e-" + self.name
        full_env = dict(os.environ)
        full_env.pop("TMUX", None)
        full_env["TERM"] = "xterm-256color"
        if env:
            full_env.update(env)
        self.status_file = os.path.join(cwd, ".exit-status-" + self.name)
        shell = f"{command}; echo $? > {self.status_file}; sleep 30"
        self._tmux("new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height),
                   "-c", cwd, shell, env=full_env)
        self._tmux("set-option", "-t", self.name, "status", "off")

    def _tmux(self, *args, env=None, capture=False):
        return subprocess.run(["tmux", "-L", self.socket, *args], env=env, check=True,
                              stdout=subprocess.PIPE if capture else None,
                              stderr=subprocess.PIPE, text=True)

    def screen(self, escapes=False):
        args = ["capture-pane", "-p", "-t", self.name]
        if escapes:
            args.append("-e")
        return self._tmux(*args, capture=True).stdout

    def send(self, *keys):
        self._tmux("send-keys", "-t", self.name, *keys)

    def wait_for(self, text, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.screen():
                return True
            time.sleep(0.1)
        raise AssertionError(f"{text!r} did not appear; screen was:\n{self.screen()}")

    def wait_at(self, row, col, text, timeout=30):
        """Waits until `text` stands at 1-based (row, col) of the screen."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.screen().splitlines()
            if len(lines) >= row and lines[row - 1][col - 1:col - 1 + len(text)] == text:
                return True
            time.sleep(0.1)
        raise AssertionError(f"{text!r} not at {row},{col}; screen was:\n{self.screen()}")

    def exit_status(self, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.1)
        return None

    def wait_until(self, condition, what, timeout=30):
        """Waits until condition() holds: for what the program does to files, which a screen
        that looks done does not promise on a busy machine."""
        deadline = time.time() + timeout
        while not condition():
            if time.time() >= deadline:
                raise AssertionError(f"{what}; screen was:\n{self.screen()}")
            time.sleep(0.1)

    def close(self):
        # The window's programs, found before it goes: one that ends itself on the SIGHUP of
        # a closed window (as wrenfd82 does) may still be writing its files for a moment.
        programs = []
        try:
            panes = self._tmux("list-panes", "-s", "-t", self.name, "-F", "#{pane_pid}",
                               capture=True).stdout.split()
            for pane in panes:
                with open(f"/proc/{pane}/task/{pane}/children") as f:
                    programs += f.read().split()
        except (subprocess.CalledProcessError, OSError):
            pass
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline and any(os.path.exists(f"/proc/{p}") for p in programs):
            time.sleep(0.02)


def have_tmux():
    return shutil.which("tmux") is not None
