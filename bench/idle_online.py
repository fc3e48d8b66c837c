#!/usr/bin/env python3
"""CPU used by wrenfd82 while a call is on line and nothing happens, over 10 seconds, in a
detached tmux of 80 x 25: the demo card dialled through the built-in modem to the demo's
remote system, which greets and then waits for a choice.

Usage: bench/idle_online.py [build dir]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
socket = "wren-idle-online"


def tmux(*args):
    return subprocess.run(["tmux", "-L", socket, *args], check=True, capture_output=True,
                          text=True).stdout


def wait_for(text, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if text in tmux("capture-pane", "-p", "-t", "idle"):
            return
        time.sleep(0.1)
    raise SystemExit(f"{text!r} did not appear")


def main():
    work = tempfile.mkdtemp()
    remote = subprocess.Popen([f"{build}/wren_remote"], stdout=subprocess.PIPE, text=True)
    try:
        port = remote.stdout.readline().rsplit(":", 1)[1].strip()
        demo = os.path.join(work, "demo")
        subprocess.run([f"{build}/wren_make_demo", demo, port], check=True)
        with open(os.path.join(demo, "WREN.PRM"), "w") as f:
            f.write('"1","T","WREN.WFL","ATV1",""\r\n' + ",".join(['""'] * 6) + "\r\n" +
                    ",".join(['""'] * 6) + "\r\n")
        env = dict(os.environ, TERM="xterm-256color")
        for name in ("TMUX", "WRENFOLD_COM1", "WRENFOLD_PHONEBOOK"):
            env.pop(name, None)
        subprocess.run(["tmux", "-L", socket, "new-session", "-d", "-s", "idle", "-x", "80",
                        "-y", "25", "-c", demo, f"{build}/wrenfd82"], check=True, env=env)
        wait_for("CARDS:")
        tmux("send-keys", "-t", "idle", "Down")
        time.sleep(0.5)
        tmux("send-keys", "-t", "idle", "C-a")
        wait_for("< Farwire >")
        tmux("send-keys", "-t", "idle", "M-d")
        wait_for("ON-LINE")
        wait_for("Choice:")
        pid = tmux("list-panes", "-t", "idle", "-F", "#{pane_pid}").strip()
        ticks = os.sysconf("SC_CLK_TCK")

        def cpu():
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])

        before = cpu()
        time.sleep(10)
        after = cpu()
        print(f"idle CPU on line over 10 s: {(after - before) / ticks / 10 * 100:.2f} % of one core")
        tmux("send-keys", "-t", "idle", "M-x")
        time.sleep(0.5)
        tmux("send-keys", "-t", "idle", "M-x")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], stderr=subprocess.DEVNULL)
        remote.terminate()
        remote.wait(timeout=5)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
