#!/usr/bin/env python3
"""How many objects a change to a header rebuilds, from the dependencies Ninja recorded.

    tools/rebuild_count.py BUILD_DIR HEADER...             prints each header's count
    tools/rebuild_count.py BUILD_DIR --max N [--limit HEADER=M]... HEADER...
                                                           fails when one rebuilds more than
                                                           N (or its own M)

HEADER is a path from the source root (src/platform/line/telnet.h) or a folder, for every
header in it. The counts are those of `ninja -n` after touching the header, without touching
it: the objects whose recorded dependencies name it. A test of the suite keeps the headers of
the devices that the rest reaches through pointers (platform/line/, platform/printer/) under
one limit, so that a wide include does not creep back in. The serial port's own class
(line/serial.h) is under it too: the files that write to or read from the port (the
terminal, the dialler, the start-up, the modem commands and their tests) include
platform/serial_line.h, what a serial line does, and only the host that makes the port and
the port's own code and tests name the device behind it.
"""
import os
import pathlib
import subprocess
import sys

# ctest's code for "skipped": the dependencies are only known to Ninja, after a build.
SKIP = 77


def objects_by_dependency(build):
    """{real path of a file: set of objects depending on it} from `ninja -t deps`."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                         check=True).stdout
    users, target = {}, None
    for line in out.splitlines():
        if not line.strip():
            target = None
        elif not line.startswith(" "):
            target = line.split(":", 1)[0] if line.split(":", 1)[0].endswith(".o") else None
        elif target:
            dep = os.path.realpath(os.path.join(build, line.strip()))
            users.setdefault(dep, set()).add(target)
    return users


def headers(source, names):
    for name in names:
        path = source / name
        if path.is_dir():
            yield from sorted(p for p in path.rglob("*.h"))
        else:
            yield path


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    build, rest = argv[1], argv[2:]
    limit, limits = None, {}
    while rest and rest[0] in ("--max", "--limit"):
        if rest[0] == "--max":
            limit = int(rest[1])
        else:
            name, value = rest[1].rsplit("=", 1)
            limits[name] = int(value)
        rest = rest[2:]
    if not os.path.exists(os.path.join(build, "build.ninja")):
        print("not a Ninja build directory: no counts")
        return SKIP
    source = pathlib.Path(__file__).resolve().parent.parent
    users = objects_by_dependency(build)
    total = len(set().union(*users.values())) if users else 0
    over = []
    for header in headers(source, rest):
        count = len(users.get(os.path.realpath(header), ()))
        name = header.relative_to(source)
        allowed = limits.get(name.as_posix(), limit)
        print(f"{count:4d} of {total} objects  {name}")
        if allowed is not None and count > allowed:
            over.append(f"{name} rebuilds {count} objects, more than {allowed}")
    for line in over:
        print(line)
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
