#!/usr/bin/env python3
"""The benchmark table: each measured case against the plain transfer of the same bytes.

Each benchmark program runs once with its repetitions interleaved at random, so that a case
and the plain transfer it is measured against share the machine's ups and downs; the ratio
of their medians is what the table shows.

A figure with a limit is a target. Targets exist only for paths a user waits on: start-up,
the main screen's moves, find and search, sort, print all, import and export, the terminal's
throughput, transfers and idle CPU. Every other figure is reported without a limit.

Usage: bench/targets.py [--check] [bench build dir] [repetitions]
Prints the table and exits with 0; with --check, exits with 1 when a target is over its limit.
"""
import json
import os
import re
import subprocess
import sys
from dataclasses import dataclass, field
from typing import Optional


@dataclass
class Ratio:
    """The summed medians of `cases` as a multiple of the summed medians of `plain`."""
    label: str
    program: str
    cases: list
    plain: list
    limit: Optional[float] = None
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = [self.program]

    def measure(self, run):
        times = run.medians(self.program)
        r = sum(times[c] for c in self.cases) / sum(times[p] for p in self.plain)
        if self.limit is None:
            return f"{r:7.2f}x", None
        return f"{r:7.2f}x  limit {self.limit:.1f}x", r <= self.limit


@dataclass
class CpuRatio:
    """The median CPU time of the program's thread in `case` as a multiple of `against`."""
    label: str
    program: str
    case: str
    against: str
    limit: Optional[float] = None
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = [self.program]

    def measure(self, run):
        cpu = run.cpu_medians(self.program)
        r = cpu[self.case] / cpu[self.against]
        if self.limit is None:
            return f"{r:7.2f}x", None
        return f"{r:7.2f}x  limit {self.limit:.1f}x", r <= self.limit


@dataclass
class Ceiling:
    """A counter one case reports, which must stay at or under `limit`."""
    label: str
    program: str
    case: str
    name: str
    limit: float
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = []

    def measure(self, run):
        value = run.all_counters(self.program)[self.case][self.name]
        return f"{value:7.3f}  at most {self.limit}", value <= self.limit


@dataclass
class Seconds:
    """The median of one case in seconds; a target has a ceiling."""
    label: str
    program: str
    case: str
    limit: Optional[float] = None
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = [self.program]

    def measure(self, run):
        t = run.medians(self.program)[self.case]
        if self.limit is None:
            return f"{t:7.3f} s", None
        return f"{t:7.3f} s  at most {self.limit} s", t <= self.limit


@dataclass
class Rate:
    """`size` bytes over the median of one case, in MB/s; a target has a floor."""
    label: str
    program: str
    case: str
    size: int
    floor: Optional[float] = None
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = [self.program]

    def measure(self, run):
        rate = self.size / run.medians(self.program)[self.case] / 2**20
        if self.floor is None:
            return f"{rate:7.1f} MB/s", None
        return f"{rate:7.1f} MB/s  at least {self.floor} MB/s", rate >= self.floor


@dataclass
class Counter:
    """A counter the cases report, side by side; never a target."""
    label: str
    program: str
    name: str
    cases: list
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = []

    def measure(self, run):
        values = run.counters(self.program, self.name, self.cases)
        return " / ".join(f"{values[c]:.0f}" for c in self.cases), None


@dataclass
class Idle:
    """The share of one core a script measures (the first "N %" it prints)."""
    label: str
    script: str
    limit: Optional[float] = None
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = []

    def measure(self, run):
        out = run.script(self.script)
        found = re.search(r"([0-9.]+) % of one core", out)
        if not found:
            return "no figure: " + (out.strip().splitlines() or ["no output"])[-1], False
        share = float(found.group(1))
        if self.limit is None:
            return f"{share:7.2f} %", None
        return f"{share:7.2f} %  limit {self.limit} %", share <= self.limit


@dataclass
class WholeRuns:
    """A figure of bench/wflcards_abook.py, which times whole runs of our programs against
    abook on the same contacts: "FIGURE key ours theirs ratio". The limit is a ratio, or with
    `extra_ms` a time: ours at most theirs plus that many milliseconds."""
    label: str
    key: str
    limit: Optional[float] = None
    extra_ms: Optional[float] = None
    programs: list = field(init=False)

    def __post_init__(self):
        self.programs = []

    def measure(self, run):
        out = run.script_once("wflcards_abook.py")
        found = re.search(r"^FIGURE %s ([0-9.]+) ([0-9.]+) ([0-9.]+)$" % re.escape(self.key), out,
                          re.M)
        if not found:
            return "no figure: " + (out.strip().splitlines() or ["no output"])[-1], False
        ours, theirs, ratio = (float(g) for g in found.groups())
        shown = f"{ours * 1000:7.1f} ms against {theirs * 1000:.1f} ms"
        if self.extra_ms is not None:
            return (f"{shown}  limit +{self.extra_ms:.0f} ms",
                    ours <= theirs + self.extra_ms / 1000)
        if self.limit is None:
            return f"{shown}, {ratio:.2f}x", None
        return f"{shown}, {ratio:.2f}x  limit {self.limit:.1f}x", ratio <= self.limit


FIGURES = [
    # Start-up: from the start of wrenfd82 on a pty to its first screen, the main screen with
    # the built-in modem against the notice shown without a modem (the start-up dialogue waits
    # for the modem's answer instead of a second for each command).
    Ratio("First screen with the built-in modem, against none", "bench_startup",
          ["BM_FirstScreenBuiltInModem/manual_time"], ["BM_FirstScreenNoModem/manual_time"], 2.0),
    # Start-up's look for leftovers of a stopped program, among 30,000 notes: names alone,
    # no file looked at beyond its name unless it is a temporary's.
    Ratio("Look for leftovers among 30,000 notes, against a read of the names", "bench_leftovers",
          ["BM_FindAndFinishLeftovers"], ["BM_PlainReadDirectory"], 2.0),
    # Find and search.
    Ratio("Look up a name in 32,767 cards", "bench_card_order", ["BM_LocateCard"],
          ["BM_PlainRead"], 2.0),
    Ratio("Find Name on 32,767 cards", "bench_find_search", ["BM_FindName"], ["BM_PlainRead"],
          2.0),
    Ratio("Search Notes on 32,767 cards", "bench_find_search", ["BM_SearchNotes"],
          ["BM_PlainRead"], 2.0),
    # Sort, crash-safe: a new file beside the old one, flushed, renamed over it, the directory
    # flushed. The durable transfer of the same bytes is the limit; the ratio to a rewrite that
    # skips the flushes is reported beside it.
    Ratio("Sort 32,767 cards, crash-safe", "bench_card_order", ["BM_SortCards"],
          ["BM_PlainDurableRewrite"], 3.0),
    Ratio("Sort 32,767 cards, against a rewrite in place", "bench_card_order", ["BM_SortCards"],
          ["BM_PlainReadAndRewrite"]),
    # Import and export: wflcards, and the converter of old card files. The import reads its
    # source in one pass on one processor, which took 4.3 times the plain transfer when it
    # carried only the card's fields; carrying every field may cost 1.3 times that.
    Ratio("Import 32,767 vCards into a card file", "bench_contacts", ["BM_ImportVCards"],
          ["BM_PlainReadVCards", "BM_PlainWriteCardFile"], 5.6),
    # Every card carries its UID in a note file, so an export reads one a card.
    Ratio("Export 32,767 cards as vCards, each with its UID's note file", "bench_contacts",
          ["BM_ExportVCards"],
          ["BM_PlainReadCardFile", "BM_PlainWriteVCards"], 3.0),
    # Sync of a card file with a vdir, 10,000 cards with their note files: a run that finds
    # nothing to do reads the card file and the base copies and looks at the files' stamps
    # only; a first run writes a file per card as an export into a vdir does.
    Seconds("Sync 10,000 cards, nothing changed", "bench_sync", "BM_SyncNothingChanged", 0.1),
    Seconds("Sync 10,000 cards, 100 changed on each side", "bench_sync",
            "BM_SyncHundredChangedOnEachSide", 0.2),
    Ratio("First sync of 10,000 cards into an empty vdir, against an export into one",
          "bench_sync", ["BM_FirstSyncIntoAnEmptyVdir"], ["BM_PlainExportIntoAnEmptyVdir"], 2.0),
    Ratio("Convert 100,000 old records, crash-safe", "bench_convert", ["BM_ConvertCardFile"],
          ["BM_PlainDurableCopy"], 3.0),
    Ratio("Convert 100,000 old records, against a copy unflushed", "bench_convert",
          ["BM_ConvertCardFile"], ["BM_PlainCopy"]),
    # The same 30,000 contacts through wflcards and through abook --convert, and the first
    # screen of wrenfd82 against abook's, whole runs timed by a script; each contact of the
    # first set has an e-mail address, which its card keeps in a note file of its own.
    WholeRuns("Import 30,000 contacts, a note file each, against abook",
              "import_notes/abook_import_notes", 4.0),
    WholeRuns("Import 30,000 contacts without note files, against abook",
              "import_plain/abook_import_plain", 1.0),
    WholeRuns("Export 30,000 cards with their note files, against abook",
              "export_notes/abook_export", 1.5),
    WholeRuns("First screen beside 30,000 note files, against abook",
              "screen_notes/abook_screen", 1.0),
    WholeRuns("First screen beside 30,000 note files, against the card file alone",
              "screen_notes/screen_alone", extra_ms=10),
    # The file system alone, for 30,000 note files made, moved in beside a card file and read
    # back by the plainest calls: the floor under the import and export of notes above.
    Seconds("File system alone: make 30,000 note files", "bench_note_files_floor",
            "BM_MakeNoteFiles/iterations:1"),
    Seconds("File system alone: move 30,000 note files in", "bench_note_files_floor",
            "BM_MoveNoteFilesIn/iterations:1"),
    Seconds("File system alone: read 30,000 note files", "bench_note_files_floor",
            "BM_ReadNoteFiles"),
    # The terminal's throughput: 10 MB received on a call from the loopback network, to the
    # last byte on a pty standing for the host terminal, against a cat of the same bytes into
    # the same kind of pty; and the built-in modem alone, 100 MB to the program's reads.
    Ratio("Terminal: 10 MB received to the host terminal", "bench_terminal",
          ["BM_ReceivedTextToTheHostTerminal"], ["BM_PlainCatIntoAPty"], 1.0),
    Ratio("Terminal, ANSI mode: 10 MB of renditions and moves", "bench_terminal",
          ["BM_AnsiReceivedToTheHostTerminal"], ["BM_PlainCatAnsiIntoAPty"], 1.0),
    # An SSH call: 10 MB from an OpenSSH server on the loopback network to the last screen,
    # dial, key exchange and login included, against ssh itself printing the same file.
    Ratio("Terminal: 10 MB over an SSH call, against ssh cat", "bench_ssh",
          ["BM_SshCallToTheHostTerminal"], ["BM_PlainSshCat"], 1.5),
    CpuRatio("Terminal: CPU per MB, ANSI mode against glyph mode", "bench_terminal",
             "BM_AnsiReceivedToTheHostTerminal", "BM_ReceivedTextToTheHostTerminal", 1.5),
    Rate("Built-in modem on line: loopback server to the program", "bench_modem",
         "BM_ModemOnLine", 100 * 2**20, 10),
    Ratio("Built-in modem on line: 100 MB loopback to the program", "bench_modem",
          ["BM_ModemOnLine"], ["BM_PlainSocket"]),
    # Transfers: a 10 MB ZMODEM download as the terminal makes it (the built-in modem calling
    # the remote system, lrzsz at both ends, the line lent to DSZ through a pseudo-terminal),
    # against lrzsz's sz and rz straight over a socket pair, with the CPU of all taken part.
    Ratio("ZMODEM download of 10 MB through the built-in modem", "bench_transfer",
          ["BM_ZmodemThroughTheModem/manual_time"], ["BM_PlainLrzszSocketPair/manual_time"],
          1.5),
    Counter("ZMODEM 10 MB: CPU ms, through the modem and over a socket pair", "bench_transfer",
            "cpu_ms",
            ["BM_ZmodemThroughTheModem/manual_time", "BM_PlainLrzszSocketPair/manual_time"]),
    # Print all: Alt-Q of 32,767 cards onto 5160 sheets as PDF, against cairo writing the same
    # text lines in the same font without a layout; the heap the open job holds after its last
    # label, for 1,024, 8,192 and 32,767 cards (finished pages are let go), reported beside.
    Ratio("Alt-Q: 32,767 labels to a PDF", "bench_labels", ["BM_PrintAllLabelsToPdf"],
          ["BM_PlainCairoTextLines"], 3.0),
    Counter("Labels to PDF: heap kB held by the open job, by cards", "bench_labels", "heap_kb",
            ["BM_HeapWithTheJobOpen/1024/iterations:1", "BM_HeapWithTheJobOpen/8192/iterations:1",
             "BM_HeapWithTheJobOpen/32767/iterations:1"]),
    # Idle CPU: the main screen waiting for a key with its clock ticking, and a call on line
    # with nothing said.
    Idle("Idle on the main screen, share of one core", "idle_cpu.sh", 1.0),
    Ceiling("Idle main screen, clock on: wake-ups a second", "bench_idle",
            "BM_IdleMainScreen/seconds:60/clock:1/iterations:1/manual_time", "wakeups_per_s", 2.0),
    Ceiling("Idle main screen, clock on: % of a core", "bench_idle",
            "BM_IdleMainScreen/seconds:60/clock:1/iterations:1/manual_time", "cpu_percent", 0.05),
    Ceiling("Idle main screen, clock off: wake-ups a second", "bench_idle",
            "BM_IdleMainScreen/seconds:60/clock:0/iterations:1/manual_time", "wakeups_per_s", 0.0),
    Idle("Idle with a call on line, share of one core", "bench_idle_call", 1.0),
    # The main screen's moves, reported: what a Down key sends.
    Counter("Main screen: bytes sent for one Down key, on average", "bench_main_screen",
            "bytes_mean", ["BM_BytesForOneDownKey"]),
    # Reported without a limit: paths no user waits on.
    Ratio("Card file: count and read each card, write all cards", "bench_card_file",
          ["BM_CardFileCountAndReadAll", "BM_CardFileWriteAll"],
          ["BM_PlainReadAll", "BM_PlainWriteAll"]),
    Ratio("Card file: write each card on its own", "bench_card_file",
          ["BM_CardFileWriteEachCard"], ["BM_PlainWriteAll"]),
    Ratio("Area codes: open a 10,000-line table, against a read and redraw", "bench_utilities",
          ["BM_AreaCodesOpen"], ["BM_PlainReadAndRedraw"]),
    Ratio("Area codes: open, then a city search", "bench_utilities",
          ["BM_AreaCodesOpenAndCitySearch"], ["BM_PlainReadAndRedraw", "BM_PlainReadAndRedraw"]),
    Ratio("Notepad: one character into a full note", "bench_utilities", ["BM_TypeIntoFullNote"],
          ["BM_FullScreenRenderOfTheNote"]),
    Counter("Notepad: bytes sent for one character, and for a full render", "bench_utilities",
            "bytes_per_key", ["BM_TypeIntoFullNote", "BM_FullScreenRenderOfTheNote"]),
]


# Programs measured on one processor: a one-off job whose speed is its single pass, so that
# the figure does not move with the number of processors of the machine it runs on.
ONE_PROCESSOR = {"bench_contacts", "bench_sync"}


def one_processor():
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})


class Run:
    """The programs of one bench build, each run once for all the figures that need it."""

    def __init__(self, build, repetitions):
        self.build = build
        self.repetitions = repetitions
        self.here = os.path.dirname(os.path.abspath(__file__))
        self._medians = {}
        self._cpu = {}
        self._counters = {}

    def medians(self, program):
        if program not in self._medians:
            out = subprocess.run(
                [os.path.join(self.build, program), "--benchmark_format=json",
                 f"--benchmark_repetitions={self.repetitions}",
                 "--benchmark_enable_random_interleaving=true",
                 "--benchmark_report_aggregates_only=true"],
                check=True, capture_output=True, text=True,
                preexec_fn=one_processor if program in ONE_PROCESSOR else None).stdout
            seconds = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
            found = [b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"]
            # A case timed on the wall clock (UseRealTime) reports its name with "/real_time".
            name = lambda b: b["run_name"].removesuffix("/real_time")
            unit = lambda b: seconds[b.get("time_unit", "ns")]
            self._medians[program] = {name(b): b["real_time"] * unit(b) for b in found}
            self._cpu[program] = {name(b): b["cpu_time"] * unit(b) for b in found}
        return self._medians[program]

    def cpu_medians(self, program):
        self.medians(program)
        return self._cpu[program]

    def all_counters(self, program):
        """Every counter of every case of one run of the program."""
        if program not in self._counters:
            out = subprocess.run([os.path.join(self.build, program), "--benchmark_format=json"],
                                 check=True, capture_output=True, text=True).stdout
            self._counters[program] = {b["run_name"].removesuffix("/real_time"): b
                                       for b in json.loads(out)["benchmarks"]}
        return self._counters[program]

    def counters(self, program, name, cases):
        out = subprocess.run([os.path.join(self.build, program), "--benchmark_format=json",
                              "--benchmark_filter=^(" + "|".join(cases) + ")$"],
                             check=True, capture_output=True, text=True).stdout
        return {b["run_name"].removesuffix("/real_time"): b.get(name, 0.0)
                for b in json.loads(out)["benchmarks"]}

    def script_once(self, name):
        """As script, run once for all the figures it gives."""
        if not hasattr(self, "_scripts"):
            self._scripts = {}
        if name not in self._scripts:
            self._scripts[name] = self.script(name)
        return self._scripts[name]

    def script(self, name):
        """Output of a measuring script of bench/, or of a program of the build."""
        path = os.path.join(self.here, name)
        command = [path, self.build] if os.path.exists(path) else [os.path.join(self.build, name)]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.stdout + done.stderr


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    build = os.path.abspath(args[0] if args else "build-bench")
    repetitions = int(args[1]) if len(args) > 1 else 10
    run = Run(build, repetitions)
    over = []
    print(f"Medians of {repetitions} interleaved repetitions; a ratio is a multiple of the "
          "plain transfer")
    for figure in FIGURES:
        shown, ok = figure.measure(run)
        verdict = "" if ok is None else ("ok" if ok else "OVER")
        print(f"  {figure.label:<70} {shown}  {verdict}".rstrip())
        if ok is False:
            over.append(figure.label)
    if over:
        print(f"{len(over)} target(s) over the limit: " + "; ".join(over))
    return 1 if check and over else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
