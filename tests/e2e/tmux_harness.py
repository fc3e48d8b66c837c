"""Runs a program in a detached tmux session of 80 x 25 and reads its screen.

Every run ends the same way, through Workspace.close (or TmuxProgram.close for a program in a
directory the test does not remove): the tmux server is ended, then every process the pane
started is waited for until it is gone, and only then is the directory removed. A program
still saving its card file when the directory goes would otherwise leave it half removed
("Directory not empty"), and the tmux server's end does not wait for the program's."""
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import uuid


def _processes():
    """(pid, parent pid, session) of every process that has not ended: a zombie has closed
    its files and only waits for a parent to collect it."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold spaces and parentheses; the fields after it do not.
        fields = stat[stat.rindex(")") + 2:].split()
        if fields[0] in ("Z", "X"):
            continue
        found.append((int(entry), int(fields[1]), int(fields[3])))
    return found


def _descendants(root, processes):
    children = {}
    for pid, parent, _ in processes:
        children.setdefault(parent, []).append(pid)
    out, todo = set(), [root]
    while todo:
        for child in children.get(todo.pop(), []):
            if child not in out:
                out.add(child)
                todo.append(child)
    return out


class TmuxProgram:
    def __init__(self, command, cwd, width=80, height=25, env=None, options=()):
        self.name = "wren-" + uuid.uuid4().hex[:10]
        self.socket = "wren-e2e-" + self.name
        full_env = dict(os.environ)
        full_env.pop("TMUX", None)
        full_env["TERM"] = "xterm-256color"
        if env:
            full_env.update(env)
        # Outside cwd, so that what the program finds in its directory is only its own.
        self.state = tempfile.mkdtemp(prefix="wren-tmux-")
        self.status_file = os.path.join(self.state, "exit-status")
        config = os.path.join(self.state, "tmux.conf")
        with open(config, "w") as f:
            # No status line: it would take a row.
            f.write("set -g status off\n")
            for option in options:
                f.write(option + "\n")
        # The shell stays after the program so that its last screen can still be read.
        shell = f"{command}; echo $? > {self.status_file}; exec sleep 600"
        self.closed = False
        self._tmux("-f", config, "new-session", "-d", "-s", self.name, "-x", str(width),
                   "-y", str(height), "-c", cwd, shell, env=full_env)
        self.pane_pid = int(self._tmux("display-message", "-p", "-t", self.name,
                                       "#{pane_pid}", capture=True).stdout)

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
        """The program's exit status once it has ended (the shell writes it only after its
        child is gone), or None if it has not ended in time."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.1)
        return None

    def quit(self, *keys, status=0, timeout=30):
        """Sends the keys that end the program and waits until it has ended with `status`."""
        if keys:
            self.send(*keys)
        got = self.exit_status(timeout)
        if got != status:
            raise AssertionError(f"the program ended with {got}, not {status}; screen was:\n"
                                 f"{self.screen()}")

    def kill(self):
        """SIGKILL to the program (the pane's shell stays) and a wait until it is gone."""
        for pid in _descendants(self.pane_pid, _processes()):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.exit_status() is None:
            raise AssertionError("the killed program did not end")

    def wait_until(self, condition, what, timeout=30):
        """Waits until condition() holds: for what the program does to files, which a screen
        that looks done does not promise on a busy machine."""
        deadline = time.time() + timeout
        while not condition():
            if time.time() >= deadline:
                raise AssertionError(f"{what}; screen was:\n{self.screen()}")
            time.sleep(0.1)

    def wait_keys_read(self, timeout=30):
        """Waits until nothing typed waits on the pane's line: the program has read the keys
        sent so far (those tmux has written; a screen the program drew after they were sent
        tells that it has). For keys whose effect is that nothing happens."""
        tty = self._tmux("display-message", "-p", "-t", self.name, "#{pane_tty}",
                         capture=True).stdout.strip()

        def taken():
            fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
            try:
                waiting = fcntl.ioctl(fd, termios.FIONREAD, struct.pack("i", 0))
            finally:
                os.close(fd)
            return struct.unpack("i", waiting)[0] == 0
        self.wait_until(taken, "the program did not read the keys", timeout)

    def _left(self, known):
        """The processes of the pane still there: those known before the server ended and
        any that joined the pane's session (a child the dying shell left to init)."""
        return {pid for pid, _, session in _processes()
                if pid in known or session == self.pane_pid}

    def close(self, timeout=20):
        """Ends the tmux server and returns only once every process of the pane is gone; a
        program that outlives the hang-up by `timeout` seconds is killed and reported."""
        if self.closed:
            return
        self.closed = True
        known = {self.pane_pid} | _descendants(self.pane_pid, _processes())
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        deadline = time.time() + timeout
        left = self._left(known)
        while left and time.time() < deadline:
            time.sleep(0.05)
            left = self._left(known)
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        while self._left(known):
            time.sleep(0.05)
        shutil.rmtree(self.state, ignore_errors=True)
        if left:
            raise AssertionError(f"processes {sorted(left)} outlived the end of tmux by "
                                 f"{timeout} s and were killed")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Workspace:
    """A temporary directory for programs to run in, removed only after each program started
    in it has been closed (TmuxProgram.close) and so has ended."""

    def __init__(self, prefix="wren-e2e-"):
        self.path = tempfile.mkdtemp(prefix=prefix)
        self.programs = []
        self.undo = []

    def join(self, *names):
        return os.path.join(self.path, *names)

    def start(self, command, cwd=None, **kwargs):
        prog = TmuxProgram(command, cwd or self.path, **kwargs)
        self.programs.append(prog)
        return prog

    def before_removal(self, undo):
        """undo() is called once the programs have ended and before the directory goes: for
        what a program must not outlive (a file system mounted in the directory)."""
        self.undo.append(undo)

    def close(self):
        try:
            for prog in reversed(self.programs):
                prog.close()
        finally:
            try:
                for undo in reversed(self.undo):
                    undo()
            finally:
                shutil.rmtree(self.path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def workspace(test, prefix="wren-e2e-"):
    """A Workspace that the test case closes when it ends, after tearDown, in one cleanup:
    its programs first, then its directory."""
    ws = Workspace(prefix)
    test.addCleanup(ws.close)
    return ws


def have_tmux():
    return shutil.which("tmux") is not None


def my_share(cases):
    """The cases this run takes, where ctest shares a file's cases out over several entries
    (a line "# ctest shares: N" in the file; each entry has WREN_E2E_SHARE=k/N and takes every
    Nth case from the kth, so that early and late cases spread evenly): all of them when the
    file runs alone."""
    share = os.environ.get("WREN_E2E_SHARE")
    if not share:
        return list(cases)
    k, n = (int(x) for x in share.split("/"))
    return [c for i, c in enumerate(cases) if i % n == k - 1]
