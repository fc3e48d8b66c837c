#!/usr/bin/env python3
"""How many objects a change to a header rebuilds, from the dependencies Ninja recorded.

    tools/rebuild_count.py BUILD_DIR HEADER...             prints each header's count
    tools/rebuild_count.py BUILD_DIR --max N HEADER...     fails when one rebuilds more than N

HEADER is a path from the source root (src/platform/line/telnet.h) or a folder, for every
header in it. The counts are those of `ninja -n` after touching the header, without touching
it: the objects whose recorded dependencies name it. A test of the suite keeps the headers of
the devices that the rest reaches through pointers (platform/line/) under their limit, so
that a wide include does not creep back in.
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
    limit = None
    if rest[0] == "--max":
        limit, rest = int(rest[1]), rest[2:]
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
        print(f"{count:4d} of {total} objects  {name}")
        if limit is not None and count > limit:
            over.append(f"{name} rebuilds {count} objects, more than {limit}")
    for line in over:
        print(line)
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
