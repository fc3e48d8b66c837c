"""What the sync tests share: a Radicale server on a free loopback port standing for the
phone's server, vdirsyncer carrying a vdir to it, khard reading the vdir, and a card file
changed the way the program changes it.

Every scenario gets a fresh temporary directory holding the card file, the vdir, the server's
storage and the configuration of all three tools; nothing outside it is touched.
"""
import http.client
import os
import socket
import subprocess
import time
import unittest

from tmux_harness import workspace

RECORD = 208
FIELDS = {"name": (0, 32), "address": (32, 32), "city": (64, 26), "state": (90, 20),
          "zip": (110, 10), "phone1": (120, 18), "phone2": (138, 18), "note": (156, 40),
          "noteFile": (196, 12)}
BOOK = "/phone/book/"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def vcard(uid, fn, n, *lines):
    """A vCard 3.0 as a phone would send it."""
    return "\r\n".join(["BEGIN:VCARD", "VERSION:3.0", "UID:" + uid, "FN:" + fn, "N:" + n,
                        *lines, "END:VCARD", ""]).encode()


class Server:
    """Radicale with its storage in the directory, no authentication, started and stopped by
    the test."""

    def __init__(self, root):
        self.port = free_port()
        storage = os.path.join(root, "radicale")
        book = os.path.join(storage, "collection-root", "phone", "book")
        os.makedirs(book)
        with open(os.path.join(book, ".Radicale.props"), "w") as f:
            f.write('{"tag": "VADDRESSBOOK"}')
        config = os.path.join(root, "radicale.conf")
        with open(config, "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = none\n[rights]\n"
                    "type = authenticated\n[storage]\nfilesystem_folder = %s\n"
                    "[logging]\nlevel = warning\n" % (self.port, storage))
        self.log = open(os.path.join(root, "radicale.log"), "wb")
        self.process = subprocess.Popen(["radicale", "--config", config], stdout=self.log,
                                        stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while True:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("radicale did not start")
                time.sleep(0.05)

    def request(self, method, path, body=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        headers = {"Authorization": "Basic cGhvbmU6cGhvbmU="}
        if body is not None:
            headers["Content-Type"] = "text/vcard; charset=utf-8"
        c.request(method, path, body=body, headers=headers)
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, data

    def put(self, name, body):
        status, _ = self.request("PUT", BOOK + name, body)
        assert status in (200, 201, 204), status

    def delete(self, name):
        status, _ = self.request("DELETE", BOOK + name)
        assert status in (200, 204), status

    def items(self):
        """The server's cards: file name -> bytes, as Radicale stores them."""
        book = os.path.join(os.path.dirname(self.log.name), "radicale", "collection-root",
                            "phone", "book")
        out = {}
        for name in os.listdir(book):
            if not name.startswith("."):
                with open(os.path.join(book, name), "rb") as f:
                    out[name] = f.read()
        return out

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()


class SyncCase(unittest.TestCase):
    """A card file WREN.WFL, a vdir carried by vdirsyncer to the server, and khard on the
    vdir."""

    WFLCARDS = None

    def setUp(self):
        # Removed after the server has stopped, which keeps its collection in it.
        self.ws = workspace(self, prefix="wren-sync-")
        self.root = self.ws.path
        self.cards = os.path.join(self.root, "WREN.WFL")
        self.vdir = os.path.join(self.root, "vdir")
        os.makedirs(self.vdir)
        self.server = Server(self.root)
        self.addCleanup(self.server.stop)
        self.vconfig = os.path.join(self.root, "vdirsyncer.conf")
        with open(self.vconfig, "w") as f:
            f.write('[general]\nstatus_path = "%s/status/"\n\n'
                    '[pair phone]\na = "wren"\nb = "server"\ncollections = null\n'
                    'conflict_resolution = ["command", "%s", "resolve", "%s"]\n\n'
                    '[storage wren]\ntype = "filesystem"\npath = "%s/"\nfileext = ".vcf"\n\n'
                    '[storage server]\ntype = "carddav"\nurl = "http://127.0.0.1:%d%s"\n'
                    'username = "phone"\npassword = "phone"\n'
                    % (self.root, self.WFLCARDS, self.cards, self.vdir, self.server.port, BOOK))
        self.kconfig = os.path.join(self.root, "khard.conf")
        with open(self.kconfig, "w") as f:
            f.write("[addressbooks]\n[[wren]]\npath = %s\n\n[general]\ndefault_action = list\n"
                    "editor = true\nmerge_editor = true\n" % self.vdir)
        self.vdirsyncer("discover")

    # The tools.

    def wflcards(self, *args, status=0):
        r = subprocess.run([self.WFLCARDS, *args], capture_output=True, text=True, timeout=30,
                           cwd=self.root)
        if status is not None:
            self.assertEqual(r.returncode, status, r.stdout + r.stderr)
        return r

    def sync(self, *options, status=0):
        return self.wflcards("sync", *options, self.cards, self.vdir, status=status)

    def vdirsyncer(self, *args):
        env = dict(os.environ, HOME=self.root)
        r = subprocess.run(["vdirsyncer", "-c", self.vconfig, *args], capture_output=True,
                           text=True, timeout=60, env=env, input="")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return r.stdout + r.stderr

    def chain(self):
        """wflcards sync, vdirsyncer sync, wflcards sync: the order the README gives."""
        first = self.sync()
        carried = self.vdirsyncer("sync")
        second = self.sync()
        return first.stdout, carried, second.stdout

    def khard_names(self):
        r = subprocess.run(["khard", "-c", self.kconfig, "list", "--parsable"],
                           capture_output=True, text=True, timeout=30,
                           env=dict(os.environ, HOME=self.root))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return sorted(line.split("\t")[1] for line in r.stdout.splitlines() if "\t" in line)

    # The card file, as the program leaves it.

    def records(self):
        if not os.path.exists(self.cards):
            return []
        with open(self.cards, "rb") as f:
            data = f.read()
        return [bytearray(data[i:i + RECORD]) for i in range(0, len(data), RECORD)]

    def write_records(self, records):
        with open(self.cards + ".$$$", "wb") as f:
            f.write(b"".join(sorted(records, key=lambda r: bytes(r[:32]).lower())))
        os.replace(self.cards + ".$$$", self.cards)

    @staticmethod
    def field(record, name):
        at, width = FIELDS[name]
        return bytes(record[at:at + width]).decode("cp437").rstrip(" ")

    @staticmethod
    def set_field(record, name, text):
        at, width = FIELDS[name]
        record[at:at + width] = text.encode("cp437")[:width].ljust(width)

    def card(self, name):
        for r in self.records():
            if self.field(r, "name") == name:
                return r
        self.fail("no card %r in %r" % (name, self.names()))

    def names(self):
        return sorted(self.field(r, "name") for r in self.records())

    def modify(self, name, **fields):
        """Modify Card: the record rewritten, its note file kept."""
        records = self.records()
        for r in records:
            if self.field(r, "name") == name:
                for k, v in fields.items():
                    self.set_field(r, k, v)
        self.write_records(records)

    def add(self, **fields):
        r = bytearray(b" " * RECORD)
        for k, v in fields.items():
            self.set_field(r, k, v)
        self.write_records(self.records() + [r])

    def remove(self, name):
        """Delete Card: the card and its note file go."""
        keep = []
        for r in self.records():
            if self.field(r, "name") == name:
                note = self.field(r, "noteFile")
                if note:
                    os.remove(os.path.join(self.root, note))
            else:
                keep.append(r)
        self.write_records(keep)

    def note(self, name):
        note = self.field(self.card(name), "noteFile")
        if not note:
            return ""
        with open(os.path.join(self.root, note), "rb") as f:
            return f.read().decode("cp437")

    # The vdir.

    def vdir_files(self):
        return sorted(n for n in os.listdir(self.vdir))

    def vdir_text(self):
        out = {}
        for n in os.listdir(self.vdir):
            with open(os.path.join(self.vdir, n), "rb") as f:
                out[n] = f.read()
        return out

    def stamps(self):
        """mtime and inode of every file of the vdir and the card file's directory."""
        out = {}
        for d in (self.root, self.vdir):
            for n in os.listdir(d):
                p = os.path.join(d, n)
                if os.path.isfile(p) and not n.endswith((".log", ".conf")):
                    st = os.stat(p)
                    out[p] = (st.st_mtime_ns, st.st_ino, st.st_size)
        return out

    def start_phone_book(self, *cards):
        """The server holds these cards, and a first chain brings them to the card file."""
        for i, body in enumerate(cards):
            self.server.put("c%d.vcf" % i, body)
        self.chain()

    def assert_khard_lists_all(self):
        self.assertEqual(len(self.khard_names()), len(self.vdir_files_vcf()))

    def vdir_files_vcf(self):
        return [n for n in self.vdir_files() if n.endswith(".vcf")]
