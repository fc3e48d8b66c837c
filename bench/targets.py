#!/usr/bin/env python3
"""Checks the speed targets that compare the program with a plain transfer of the same bytes.

Each benchmark program runs once with its repetitions interleaved at random, so that a
case and the plain transfer it is measured against share the machine's ups and downs; the
ratio of their medians is then set against its limit.

Usage: bench/targets.py [bench build dir] [repetitions]
Exits with 1 when a ratio is over its limit.
"""
import json
import os
import subprocess
import sys

# (what is measured, program, cases whose times add up, plain transfers they are set
# against, the highest ratio allowed)
TARGETS = [
    ("Card file: count and read each card, write all cards",
     "bench_card_file", ["BM_CardFileCountAndReadAll", "BM_CardFileWriteAll"],
     ["BM_PlainReadAll", "BM_PlainWriteAll"], 2.0),
    ("Look up a name in 32,767 cards", "bench_card_order", ["BM_LocateCard"], ["BM_PlainRead"], 2.0),
    ("Find Name on 32,767 cards", "bench_find_search", ["BM_FindName"], ["BM_PlainRead"], 2.0),
    ("Search Notes on 32,767 cards", "bench_find_search", ["BM_SearchNotes"], ["BM_PlainRead"], 2.0),
    # Contacts in and out: wflcards.
    ("Import 100,000 vCards into a card file", "bench_contacts", ["BM_ImportVCards"],
     ["BM_PlainReadVCards", "BM_PlainWriteCardFile"], 3.0),
    ("Export 100,000 cards as vCards", "bench_contacts", ["BM_ExportVCards"],
     ["BM_PlainReadCardFile", "BM_PlainWriteVCards"], 3.0),
]

# The terminal: 10 MB received on a call from the loopback network, to the last byte on a pty
# standing for the host terminal, against a cat of the same bytes into the same kind of pty.
TARGETS += [
    ("Terminal: 10 MB received to the host terminal", "bench_terminal",
     ["BM_ReceivedTextToTheHostTerminal"], ["BM_PlainCatIntoAPty"], 1.0),
    ("Terminal, ANSI mode: 10 MB of renditions and moves", "bench_terminal",
     ["BM_AnsiReceivedToTheHostTerminal"], ["BM_PlainCatAnsiIntoAPty"], 1.0),
]
# CPU time of the program's thread, a case against another: (label, program, case, against,
# the highest ratio allowed).
CPU_TARGETS = [
    ("Terminal: CPU per MB, ANSI mode against glyph mode", "bench_terminal",
     "BM_AnsiReceivedToTheHostTerminal", "BM_ReceivedTextToTheHostTerminal", 1.5),
]

# The utilities: the area-code lookup on a 10,000-line table against a plain read of the
# table and one full redraw (open, and open with a city search, each within twice that);
# one character typed into a full note, re-wrap and redraw, against one full-screen render
# of the same page, with the bytes each sends reported beside.
TARGETS += [
    ("Area codes: open a 10,000-line table", "bench_utilities", ["BM_AreaCodesOpen"],
     ["BM_PlainReadAndRedraw"], 2.0),
    ("Area codes: open, then a city search", "bench_utilities",
     ["BM_AreaCodesOpenAndCitySearch"], ["BM_PlainReadAndRedraw", "BM_PlainReadAndRedraw"], 2.0),
    ("Notepad: one character into a full note", "bench_utilities", ["BM_TypeIntoFullNote"],
     ["BM_FullScreenRenderOfTheNote"], 1.0),
]
COUNTERS = [
    ("Notepad: bytes sent for one character, and for a full render", "bench_utilities",
     "bytes_per_key", ["BM_TypeIntoFullNote", "BM_FullScreenRenderOfTheNote"]),
]

# Cases reported beside the targets, against the same plain transfers.
REPORTED = [
    ("Card file: write each card on its own", "bench_card_file", ["BM_CardFileWriteEachCard"],
     ["BM_PlainWriteAll"]),
    ("Built-in modem on line: 100 MB loopback to the program", "bench_modem",
     ["BM_ModemOnLine"], ["BM_PlainSocket"]),
]


RATES = [
    ("Built-in modem on line: loopback server to the program", "bench_modem", "BM_ModemOnLine",
     100 * 2**20, 10),
]

# Whole-file rewrites are crash-safe: a new file beside the old one, flushed to the disk,
# renamed over it, the directory flushed. The durable transfer of the same bytes is the limit;
# the ratio to a transfer that skips the flushes is reported beside it.
TARGETS += [
    ("Sort 32,767 cards, crash-safe", "bench_card_order", ["BM_SortCards"],
     ["BM_PlainDurableRewrite"], 3.0),
    ("Convert 100,000 old records, crash-safe", "bench_convert", ["BM_ConvertCardFile"],
     ["BM_PlainDurableCopy"], 3.0),
]
REPORTED += [
    ("Sort 32,767 cards, against a rewrite in place", "bench_card_order", ["BM_SortCards"],
     ["BM_PlainReadAndRewrite"]),
    ("Convert 100,000 old records, against a copy unflushed", "bench_convert",
     ["BM_ConvertCardFile"], ["BM_PlainCopy"]),
]


# File transfers: a 10 MB ZMODEM download as the terminal makes it (the built-in modem calling
# the remote system on the loopback network, lrzsz at both ends, the line lent to DSZ through a
# pseudo-terminal), against lrzsz's sz and rz straight over a socket pair. The CPU of all taken
# part, per transfer, is reported beside.
TARGETS += [
    ("ZMODEM download of 10 MB through the built-in modem", "bench_transfer",
     ["BM_ZmodemThroughTheModem/manual_time"], ["BM_PlainLrzszSocketPair/manual_time"], 1.5),
]
COUNTERS += [
    ("ZMODEM 10 MB: CPU ms, through the modem and over a socket pair", "bench_transfer",
     "cpu_ms", ["BM_ZmodemThroughTheModem/manual_time", "BM_PlainLrzszSocketPair/manual_time"]),
]

# Labels as PDF: Alt-Q of 32,767 cards onto 5160 sheets, against cairo writing the same text
# lines in the same font without a layout. The heap the open job holds after its last label
# is reported for 1,024, 8,192 and 32,767 cards: finished pages are let go.
TARGETS += [
    ("Alt-Q: 32,767 labels to a PDF", "bench_labels", ["BM_PrintAllLabelsToPdf"],
     ["BM_PlainCairoTextLines"], 3.0),
]
COUNTERS += [
    ("Labels to PDF: heap kB held by the open job, by cards", "bench_labels", "heap_kb",
     ["BM_HeapWithTheJobOpen/1024/iterations:1", "BM_HeapWithTheJobOpen/8192/iterations:1",
      "BM_HeapWithTheJobOpen/32767/iterations:1"]),
]

CPU = {}

# Start-up: from the start of wrenfd82 on a pty to its first screen, the main screen with the
# built-in modem against the notice shown without a modem (the start-up dialogue waits for the
# modem's answer instead of a second for each command).
TARGETS += [
    ("First screen with the built-in modem, against none", "bench_startup",
     ["BM_FirstScreenBuiltInModem/manual_time"], ["BM_FirstScreenNoModem/manual_time"], 2.0),
]

# Counters that must stay at or under a ceiling, from one run of their program:
# (label, program, case, counter, the highest value allowed).
CEILINGS = [
    ("Idle main screen, clock on: wake-ups a second", "bench_idle",
     "BM_IdleMainScreen/seconds:60/clock:1/iterations:1/manual_time", "wakeups_per_s", 2.0),
    ("Idle main screen, clock on: % of a core", "bench_idle",
     "BM_IdleMainScreen/seconds:60/clock:1/iterations:1/manual_time", "cpu_percent", 0.05),
    ("Idle main screen, clock off: wake-ups a second", "bench_idle",
     "BM_IdleMainScreen/seconds:60/clock:0/iterations:1/manual_time", "wakeups_per_s", 0.0),
]


def medians(program, repetitions):
    out = subprocess.run(
        [program, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    seconds = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    found = [b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"]
    # A case timed on the wall clock (UseRealTime) reports its name with "/real_time".
    name = lambda b: b["run_name"].removesuffix("/real_time")
    CPU[program] = {name(b): b["cpu_time"] * seconds[b.get("time_unit", "ns")] for b in found}
    return {name(b): b["real_time"] * seconds[b.get("time_unit", "ns")] for b in found}


def counters(program, name, cases):
    """The counter `name` of each case, or with no name every counter of every case."""
    args = [program, "--benchmark_format=json"]
    if cases:
        args.append("--benchmark_filter=^(" + "|".join(cases) + ")$")
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return {b["run_name"].removesuffix("/real_time"): b if name is None else b.get(name, 0.0)
            for b in json.loads(out)["benchmarks"]}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    times = {}
    for program in sorted({t[1] for t in TARGETS + REPORTED + RATES + CPU_TARGETS}):
        times[program] = medians(os.path.join(build, program), repetitions)

    def ratio(program, cases, plain):
        return sum(times[program][c] for c in cases) / sum(times[program][p] for p in plain)

    over = False
    print(f"Medians of {repetitions} interleaved repetitions, as a multiple of the plain transfer")
    for label, program, cases, plain, limit in TARGETS:
        r = ratio(program, cases, plain)
        over |= r > limit
        print(f"  {label:<56} {r:5.2f}x  limit {limit:.1f}x  {'ok' if r <= limit else 'OVER'}")
    for label, program, case, against, limit in CPU_TARGETS:
        r = CPU[program][case] / CPU[program][against]
        over |= r > limit
        print(f"  {label:<56} {r:5.2f}x  limit {limit:.1f}x  {'ok' if r <= limit else 'OVER'}")
    for label, program, cases, plain in REPORTED:
        print(f"  {label:<56} {ratio(program, cases, plain):5.2f}x  (reported)")
    # Rates that must reach a floor of their own: (label, program, case, bytes, MB/s at least).
    for label, program, case, size, floor in RATES:
        rate = size / times[program][case] / 2**20
        over |= rate < floor
        print(f"  {label:<56} {rate:7.1f} MB/s  at least {floor} MB/s  "
              f"{'ok' if rate >= floor else 'UNDER'}")
    ceilings = {}
    for label, program, case, name, ceiling in CEILINGS:
        if program not in ceilings:
            ceilings[program] = counters(os.path.join(build, program), None, None)
        value = ceilings[program][case][name]
        over |= value > ceiling
        print(f"  {label:<56} {value:7.3f}  at most {ceiling}  {'ok' if value <= ceiling else 'OVER'}")
    for label, program, name, cases in COUNTERS:
        values = counters(os.path.join(build, program), name, cases)
        print(f"  {label:<56} " + " / ".join(f"{values[c]:.0f}" for c in cases))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
