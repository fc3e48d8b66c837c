"""What the end-to-end runs of SSH calls share: an OpenSSH server of their own on a free
loopback port (its own host key, authorized keys and configuration in a temporary directory;
nothing of the machine's SSH set-up is read or changed), a client home with its own ~/.ssh, and
the demo's terminal with the phone book pointing at the server."""
import os
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tmux_harness import workspace  # noqa: E402
from demo_call import TONE_DIALLING, open_terminal_on_demo_card  # noqa: E402

SSHD = "/usr/sbin/sshd"
KEYGEN = shutil.which("ssh-keygen")
AGENT = shutil.which("ssh-agent")
ADD = shutil.which("ssh-add")
USER = __import__("pwd").getpwuid(os.getuid()).pw_name
# The Brightwater BBS card's number in the demo.
CARD_NUMBER = "503-555-0190"


def have_openssh():
    return os.path.exists(SSHD) and KEYGEN is not None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def keygen(path):
    subprocess.run([KEYGEN, "-q", "-t", "ed25519", "-N", "", "-C", "test", "-f", path],
                   check=True)
    with open(path + ".pub") as f:
        return f.read()


def fingerprint(public_key_file):
    out = subprocess.run([KEYGEN, "-l", "-E", "sha256", "-f", public_key_file],
                         check=True, capture_output=True, text=True).stdout
    return out.split()[1]


def wait_listening(port, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise AssertionError(f"nothing listens on port {port}")


class OpenSshServer:
    """sshd -D on a loopback port. Each session runs the script `session` of the server's
    directory (rewritten by a test for what its remote should do); by default an interactive
    shell with the prompt 'remote$ '."""

    def __init__(self, directory, authorized_keys):
        self.dir = directory
        os.makedirs(directory, exist_ok=True)
        self.host_key = os.path.join(directory, "host_key")
        keygen(self.host_key)
        with open(os.path.join(directory, "authorized_keys"), "w") as f:
            f.write(authorized_keys)
        # The remote's files are kept in a folder of the server's, never in the account's home.
        self.files = os.path.join(directory, "files")
        os.makedirs(self.files, exist_ok=True)
        self.set_session(f"cd {self.files}\nPS1='remote$ ' exec /bin/sh -i\n")
        with open(os.path.join(directory, "start"), "w") as f:
            f.write(f"#!/bin/sh\necho session >> {directory}/sessions\n"
                    f"exec /bin/sh {directory}/session\n")
        os.chmod(os.path.join(directory, "start"), 0o755)
        self.port = free_port()
        self.config = os.path.join(directory, "sshd_config")
        with open(self.config, "w") as f:
            f.write(f"""Port {self.port}
ListenAddress 127.0.0.1
HostKey {self.host_key}
PidFile {directory}/sshd.pid
AuthorizedKeysFile {directory}/authorized_keys
UsePAM no
StrictModes no
PermitRootLogin yes
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
ForceCommand {directory}/start
LogLevel ERROR
""")
        command = [SSHD, "-D", "-f", self.config, "-e"]
        if os.geteuid() == 0 and not os.path.isdir("/run/sshd"):
            # As root sshd wants its privilege-separation directory, which only a running
            # service creates: a private /run in a mount namespace of its own stands in.
            command = ["unshare", "-m", "sh", "-c",
                       'mount -t tmpfs tmpfs /run && mkdir -m 755 /run/sshd && exec "$@"',
                       "sh", *command]
        self.log = open(os.path.join(directory, "sshd.log"), "w")
        self.proc = subprocess.Popen(command, stderr=self.log)
        wait_listening(self.port)

    def set_session(self, script):
        with open(os.path.join(self.dir, "session"), "w") as f:
            f.write(script)

    def sessions(self):
        """How many sessions (logins that got as far as a command) the server ran."""
        try:
            with open(os.path.join(self.dir, "sessions")) as f:
                return len(f.read().split())
        except FileNotFoundError:
            return 0

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)
        self.log.close()


class ClientHome:
    """A home for the program with its own ~/.ssh; HOME points at it."""

    def __init__(self, directory):
        self.dir = directory
        self.ssh = os.path.join(directory, ".ssh")
        os.makedirs(self.ssh, mode=0o700)
        self.known_hosts = os.path.join(self.ssh, "known_hosts")

    def default_key(self):
        return keygen(os.path.join(self.ssh, "id_ed25519"))


class SshCallTest:
    """Mixin: setUp makes a workspace with a demo directory, a client home and an OpenSSH
    server that accepts `authorized` keys; `open_terminal()` opens the terminal on the demo
    card. When the test ends (cleanups, last in first out) the servers and the agent stop, then
    the workspace closes its programs and only then removes its directory."""

    def make_demo(self, make_demo, remote_port=1):
        self.ws = workspace(self)
        self.demo = self.ws.join("demo")
        subprocess.run([make_demo, self.demo, str(remote_port)], check=True)
        self.write_demo_file("WREN.PRM", TONE_DIALLING)
        self.home = ClientHome(self.ws.join("home"))
        self.saved = {name: os.environ.pop(name, None)
                      for name in ("WRENFOLD_COM1", "WRENFOLD_PHONEBOOK", "SSH_AUTH_SOCK",
                                   "SSH_AGENT_PID")}
        self.addCleanup(self.put_back_variables)
        self.env = {"HOME": self.home.dir}

    def start_server(self, authorized_keys, entry_options="ssh"):
        self.server = OpenSshServer(self.ws.join("server"), authorized_keys)
        self.addCleanup(self.server.stop)
        self.write_demo_file("WRENDIAL.TXT", f"{CARD_NUMBER}  {USER}@localhost:{self.server.port}"
                                             f"  {entry_options}\n")
        return self.server

    def start_agent(self, key_path):
        sock = self.ws.join("agent.sock")
        agent = subprocess.Popen([AGENT, "-D", "-a", sock], stdout=subprocess.DEVNULL)
        self.addCleanup(agent.wait, timeout=5)
        self.addCleanup(agent.terminate)
        deadline = time.time() + 30
        while not os.path.exists(sock) and time.time() < deadline:
            time.sleep(0.05)
        subprocess.run([ADD, "-q", key_path], check=True, env=dict(os.environ, SSH_AUTH_SOCK=sock),
                       stderr=subprocess.DEVNULL)
        self.env["SSH_AUTH_SOCK"] = sock

    def write_demo_file(self, name, data):
        with open(os.path.join(self.demo, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())

    def open_terminal(self, wrenfd82):
        prog = self.ws.start(wrenfd82, self.demo, env=self.env)
        open_terminal_on_demo_card(prog)
        return prog

    def put_back_variables(self):
        for name, value in self.saved.items():
            if value is not None:
                os.environ[name] = value


class LoginServer:
    """The test build's libssh server that takes one password by one method (password or
    keyboard-interactive), on a free loopback port; its host key is recorded in the client's
    known_hosts so that a call goes straight to the login."""

    def __init__(self, program, directory, password, method, home):
        os.makedirs(directory, exist_ok=True)
        host_key = os.path.join(directory, "login_host_key")
        public = keygen(host_key)
        self.port = free_port()
        self.proc = subprocess.Popen([program, host_key, str(self.port), password, method],
                                     stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "listening":
            raise AssertionError("the login server did not start")
        with open(home.known_hosts, "a") as f:
            f.write(f"[localhost]:{self.port} {' '.join(public.split()[:2])}\n")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)
        self.proc.stdout.close()


def files_holding(directory, secret):
    """The files under a directory whose bytes hold the secret."""
    found = []
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    if secret.encode() in f.read():
                        found.append(path)
            except OSError:
                pass
    return found
