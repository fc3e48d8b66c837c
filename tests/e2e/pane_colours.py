"""The colours of a tmux pane, cell by cell, in the ANSI numbers 0-15 a PC screen shows."""
import re

COLS = 80
VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def ansi_of_rgb(value):
    pc = VGA.index(value)
    return PC_OF_ANSI.index(pc & 7) + (pc & 8)


def coloured_rows(prog):
    """The pane as rows of (character, foreground, background), from tmux's capture with its
    SGR sequences followed."""
    rows = []
    # tmux carries the rendition on from one line to the next.
    fg, bg = 7, 0
    for line in prog.screen(escapes=True).split("\n")[:25]:
        cells = []
        at = 0
        while at < len(line):
            m = SGR.match(line, at)
            if not m:
                cells.append((line[at], fg, bg))
                at += 1
                continue
            at = m.end()
            params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg = 7, 0
                elif 30 <= p <= 37:
                    fg = p - 30
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 40 <= p <= 47:
                    bg = p - 40
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p == 39:
                    fg = 7
                elif p == 49:
                    bg = 0
                elif p in (38, 48) and i + 1 < len(params):
                    if params[i + 1] == 5:
                        value, i = params[i + 2], i + 2
                    else:
                        value = ansi_of_rgb(params[i + 2] << 16 | params[i + 3] << 8 | params[i + 4])
                        i += 4
                    if p == 38:
                        fg = value
                    else:
                        bg = value
                i += 1
        rows.append(cells + [(" ", fg, bg)] * (COLS - len(cells)))
    return rows
