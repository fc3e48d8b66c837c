"""The terminal's ANSI parser against pyte, a terminal emulator of its own, on random streams
of text and the sequences both define the same way: the same 80 x 24 cells (text and
attributes) and cursor from both.

Left out, as the two differ there by design: REP and the 5, 8 and 2 renditions (pyte lacks
them), ED 2 without a home after it (it homes here), NEL (pyte's does not return), and after
a glyph in column 80 whatever acts on the cursor's place other than text, CR, LF and CUP
(the pending wrap is made first here, as ncurses on an auto-margin terminal expects). Where
pyte fills new blank cells with the default rendition and this terminal with the current one,
as the PC does (scrolling, inserting and deleting; and pyte's ED leaves the rows it never
wrote in the default one), the stream resets the rendition first.
"""
import os
import random
import subprocess
import sys
import unittest

try:
    import pyte
except ImportError:
    # Debian's package, for a Python of another installation.
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import pyte
    except ImportError:
        pyte = None

FEED = sys.argv[1] if len(sys.argv) > 1 else None
ROWS, COLS = 24, 80
ANSI_COLOURS = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
RESET = "\x1b[0m"


def attribute(char):
    fg = 7 if char.fg == "default" else ANSI_COLOURS.index(char.fg)
    bg = 0 if char.bg == "default" else ANSI_COLOURS.index(char.bg)
    bright = 8 if char.bold else 0
    shown_fg, shown_bg = PC_OF_ANSI[fg] | bright, PC_OF_ANSI[bg]
    if char.reverse:
        shown_fg, shown_bg = PC_OF_ANSI[bg] | bright, PC_OF_ANSI[fg]
    return shown_bg << 4 | shown_fg


def csi(rng, final, most=30):
    n = rng.randint(0, most)
    return f"\x1b[{n if n or rng.random() < 0.5 else ''}{final}"


def sgr(rng):
    params = rng.choices([0, 1, 22, 7, 27, 4, 24, 39, 49] + list(range(30, 38)) + list(range(40, 48)),
                         k=rng.randint(1, 4))
    return "\x1b[" + ";".join(map(str, params)) + "m"


def text(rng):
    return "".join(chr(rng.randint(0x20, 0x7e)) for _ in range(rng.randint(1, 30)))


# (name, maker, fills new cells with the default rendition in pyte, allowed after column 80)
TOKENS = [
    ("text", text, False, True),
    ("cr", lambda r: "\r", False, True),
    ("lf", lambda r: "\n", True, True),
    ("sgr", sgr, False, True),
    ("cup", lambda r: f"\x1b[{r.randint(0, 30)};{r.randint(0, 90)}{r.choice('Hf')}", False, True),
    ("ed2", lambda r: "\x1b[2J\x1b[H", True, True),
    ("bs", lambda r: "\b", False, False),
    ("ht", lambda r: "\t", False, False),
    ("cuu", lambda r: csi(r, "A"), False, False),
    ("cud", lambda r: csi(r, r.choice("Be")), False, False),
    ("cuf", lambda r: csi(r, r.choice("Ca")), False, False),
    ("cub", lambda r: csi(r, "D"), False, False),
    ("cnl", lambda r: csi(r, "E"), False, False),
    ("cpl", lambda r: csi(r, "F"), False, False),
    ("cha", lambda r: csi(r, "G", 90), False, False),
    ("vpa", lambda r: csi(r, "d"), False, False),
    ("ed", lambda r: f"\x1b[{r.choice(['', '0', '1'])}J", True, False),
    ("el", lambda r: f"\x1b[{r.choice(['', '0', '1', '2'])}K", False, False),
    ("ich", lambda r: csi(r, "@", 10), True, False),
    ("dch", lambda r: csi(r, "P", 10), True, False),
    ("ech", lambda r: csi(r, "X", 10), False, False),
    ("il", lambda r: csi(r, "L", 5), True, False),
    ("dl", lambda r: csi(r, "M", 5), True, False),
    ("ind", lambda r: "\x1bD", True, False),
    ("ri", lambda r: "\x1bM", True, False),
    ("hts", lambda r: "\x1bH", False, False),
    ("tbc", lambda r: r.choice(["\x1b[g", "\x1b[0g", "\x1b[3g"]), False, False),
    ("save", lambda r: "\x1b7", False, False),
    ("restore", lambda r: "\x1b8", False, False),
]


def random_stream(rng, length):
    """Tokens picked one by one, each fed to pyte first so that its state guides the next."""
    screen = pyte.Screen(COLS, ROWS)
    stream = pyte.Stream(screen)
    out = []
    saved = False
    for _ in range(length):
        pending = screen.cursor.x == COLS
        name, make, fills_default, after_pending = rng.choice(TOKENS)
        if pending and not after_pending:
            continue
        if name == "restore" and not saved:
            continue
        saved = (saved or name == "save") and name != "restore"
        token = make(rng)
        wraps_at_bottom = name == "text" and screen.cursor.y == ROWS - 1 and \
            screen.cursor.x + len(token) > COLS
        if fills_default or wraps_at_bottom:
            token = RESET + token
        stream.feed(token)
        # pyte keeps only the rows written to, and its DL and IL pass over the missing ones
        # (leaving the row in place); every row is made present, as it is on a screen.
        for y in range(ROWS):
            screen.buffer[y]
        out.append(token)
    return "".join(out), screen


def ours(data, pieces=None):
    raw = subprocess.run([FEED] + ([str(pieces)] if pieces else []), input=data.encode("latin-1"), capture_output=True, check=True).stdout
    cells = raw[:ROWS * COLS * 2]
    row, col = map(int, raw[ROWS * COLS * 2:].split())
    return cells, (row, col)


def first_difference(screen, cells, cursor):
    for y in range(ROWS):
        for x in range(COLS):
            char = screen.buffer[y][x]
            got_ch, got_attr = cells[2 * (y * COLS + x)], cells[2 * (y * COLS + x) + 1]
            want_ch, want_attr = ord(char.data or " "), attribute(char)
            if (got_ch, got_attr) != (want_ch, want_attr):
                return f"row {y + 1} col {x + 1}: ours {got_ch:#x}/{got_attr:#x}, pyte {want_ch:#x}/{want_attr:#x}"
    want_cursor = (screen.cursor.y + 1, min(screen.cursor.x, COLS - 1) + 1)
    if cursor != want_cursor:
        return f"cursor: ours {cursor}, pyte {want_cursor}"
    return None


@unittest.skipUnless(pyte and FEED, "pyte (python3-pyte) or the feeding program is missing")
class AgainstPyte(unittest.TestCase):
    def test_random_streams_leave_the_same_cells(self):
        for seed in range(400):
            rng = random.Random(seed)
            data, screen = random_stream(rng, rng.randint(1, 300))
            cells, cursor = ours(data)
            difference = first_difference(screen, cells, cursor)
            self.assertIsNone(difference, f"seed {seed}: {difference}\nstream {data!r}")

    def test_a_long_stream_cut_into_pieces_reads_the_same(self):
        # As a line delivers it: sequences cut anywhere, finished by the next piece.
        rng = random.Random(12345)
        data, screen = random_stream(rng, 5000)
        for pieces in (None, 1, 7, 64):
            cells, cursor = ours(data, pieces)
            self.assertIsNone(first_difference(screen, cells, cursor), f"pieces of up to {pieces}")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
