#!/usr/bin/env python3
"""wflcards and wrenfd82 side by side with abook on the same 30,000 contacts, whole runs timed.

Each contact has an e-mail address, which a card keeps in a note file: the import writes
30,000 note files, the export reads them, and wrenfd82 starts in a directory that holds them.
The same contacts without an e-mail address (no note file) are imported too. Runs of the
programs measured against each other are interleaved, and the median of each is taken.

Usage: bench/wflcards_abook.py BUILD [repetitions]
Prints one line per figure: "FIGURE <key> <ours> <abook's> <ratio>" (seconds).
"""
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CONTACTS = 30000


def timed(argv, cwd, out=None):
    """A whole run; abook writes its output to standard output, into the file out."""
    start = time.monotonic()
    with open(os.path.join(cwd, out), "wb") if out else open(os.devnull, "wb") as sink:
        subprocess.run(argv, cwd=cwd, check=True, stdout=sink, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def first_screen(argv, marker, cwd):
    """From the start of a program on a pty to the marker on its screen."""
    env = dict(os.environ, TERM="xterm", HOME=cwd)
    env.pop("WRENFOLD_COM1", None)  # the built-in modem: no wait for one
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    seen = b""
    while marker not in seen:
        ready, _, _ = select.select([fd], [], [], 20)
        if not ready:
            break
        try:
            seen += os.read(fd, 65536)
        except OSError:
            break
    elapsed = time.monotonic() - start
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    if marker not in seen:
        raise RuntimeError("%s never showed %r" % (argv[0], marker))
    return elapsed


def vcards(path, with_email):
    with open(path, "w", newline="") as f:
        for n in range(CONTACTS):
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person;%05d\r\nFN:%05d Person\r\n"
                    "TEL:555-%05d\r\n%sEND:VCARD\r\n"
                    % (n, n, n, "EMAIL:p%d@example.org\r\n" % n if with_email else ""))


def main(argv):
    build = os.path.abspath(argv[0])
    repetitions = int(argv[1]) if len(argv) > 1 else 5
    wflcards = os.path.join(build, "wflcards")
    wrenfd82 = os.path.join(build, "wrenfd82")
    work = tempfile.mkdtemp(prefix="wren-abook-")
    try:
        vcards(os.path.join(work, "notes.vcf"), True)
        vcards(os.path.join(work, "plain.vcf"), False)
        settings = (b'"1","P","WREN.WFL","ATV1",""\r\n' + b'"",' * 5 + b'""\r\n' + b'"",' * 5
                    + b'""\r\n')
        times = {}

        def add(key, seconds):
            times.setdefault(key, []).append(seconds)

        def fresh(name):
            path = os.path.join(work, name)
            shutil.rmtree(path, ignore_errors=True)
            os.mkdir(path)
            with open(os.path.join(path, "WREN.PRM"), "wb") as f:
                f.write(settings)
            return path

        for _ in range(repetitions):
            cards = fresh("cards")
            add("import_notes", timed([wflcards, "import", "../notes.vcf", "WREN.WFL"], cards))
            add("abook_import_notes", timed(["abook", "--convert", "--informat", "vcard",
                                              "--infile", "notes.vcf", "--outformat", "abook",
                                              "--outfile", "-"], work, "notes.abook"))
            plain = fresh("plain")
            add("import_plain", timed([wflcards, "import", "../plain.vcf", "WREN.WFL"], plain))
            add("abook_import_plain", timed(["abook", "--convert", "--informat", "vcard",
                                              "--infile", "plain.vcf", "--outformat", "abook",
                                              "--outfile", "-"], work, "plain.abook"))
        # The export after the first, which gave every card its UID.
        timed([wflcards, "export", "WREN.WFL", "../out.vcf"], cards)
        alone = fresh("alone")
        shutil.copy(os.path.join(cards, "WREN.WFL"), alone)
        for _ in range(repetitions):
            add("export_notes", timed([wflcards, "export", "WREN.WFL", "../out.vcf"], cards))
            add("abook_export", timed(["abook", "--convert", "--informat", "abook", "--infile",
                                       "notes.abook", "--outformat", "vcard", "--outfile",
                                       "-"], work, "abook.vcf"))
            add("screen_notes", first_screen([wrenfd82], b"CARDS:", cards))
            add("screen_alone", first_screen([wrenfd82], b"CARDS:", alone))
            add("abook_screen", first_screen(["abook", "--datafile",
                                              os.path.join(work, "notes.abook")], b"00001", work))
        m = {k: statistics.median(v) for k, v in times.items()}
        pairs = [("import_notes", "abook_import_notes"), ("import_plain", "abook_import_plain"),
                 ("export_notes", "abook_export"), ("screen_notes", "abook_screen"),
                 ("screen_notes", "screen_alone")]
        for ours, theirs in pairs:
            print("FIGURE %s/%s %.4f %.4f %.2f" % (ours, theirs, m[ours], m[theirs],
                                                   m[ours] / m[theirs]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
