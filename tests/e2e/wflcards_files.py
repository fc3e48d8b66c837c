"""What the runs of wflcards share: contacts as vCards, and the card file and note files an
import leaves, read back."""
import csv
import io
import os
import pty
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import vobject
except ImportError:
    # Debian's python3-vobject, for a Python that does not look where Debian puts it.
    sys.path.append("/usr/lib/python3/dist-packages")
    import vobject

RECORD = 208
NOTE_NAME = re.compile(r"^\d\d-\d\d-\d\d\.\d{1,3}$")

# Two of the notepad's rows, so that the labelled lines fit beside it.
LONG_NOTE = ("Met at the spring fair in the old town hall, where she ran the stall of second "
             "hand maps. Wants the 1921 survey; call before noon.")
# A contact with every property a card keeps somewhere: the card's fields, and the rest in
# its note file.
EVERYTHING = "\r\n".join([
    "BEGIN:VCARD", "VERSION:3.0", "N:Lee;Kim;;;", "FN:Kim Lee",
    "ADR;TYPE=home:;;1 Mill Road;Bath;Somerset;BA1 1AA;",
    "ADR;TYPE=work:;;9 Quay Street;Bristol;;BS1 4DJ;",
    "TEL;TYPE=cell,pref:+44 7700 900123", "TEL;TYPE=work:+44 117 496 0001",
    "TEL;TYPE=fax:+44 117 496 0002", "EMAIL:kim@example.org", "EMAIL:kim.lee@example.com",
    "ORG:Lee Maps", "TITLE:Cartographer", "BDAY:1980-04-01", "URL:https://maps.example.org/",
    "NOTE:" + LONG_NOTE, "END:VCARD", ""])


def vcards(count):
    return "".join("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %05d\r\nTEL:555-%05d\r\nEND:VCARD\r\n"
                   % (n, n) for n in range(count)).encode()


def card_file(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def note_name(record):
    return record[196:208].rstrip(b" ").decode()


def notes_of(directory, records):
    out = []
    for r in records:
        name = note_name(r)
        with open(os.path.join(directory, name), "rb") if name else io.BytesIO() as f:
            out.append(f.read())
    return out
