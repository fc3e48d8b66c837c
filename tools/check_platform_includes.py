#!/usr/bin/env python3
"""Fails when an #include inside src/platform crosses its folders the wrong way.

The folders of the platform layer depend on each other in one direction only, as
src/platform/README.md lays out. Each folder names the folders it may include from; the
files at the top of platform/ are the shared basics, except host.*, which gathers the devices
of one run and so may include every folder but programs/.
"""
import pathlib
import re
import sys

ALLOWED = {
    "top": {"top"},
    "files": {"top", "files"},
    "printer": {"top", "files", "printer"},
    "line": {"top", "files", "line"},
    "terminal": {"top", "terminal"},
    "programs": {"top", "host", "files", "line", "printer", "terminal", "programs"},
    "host": {"top", "files", "line", "printer", "terminal", "host"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/([^"]+)"', re.M)


def room(relative: pathlib.PurePosixPath) -> str:
    """The folder a path inside platform/ belongs to, in the names of ALLOWED."""
    if len(relative.parts) > 1:
        return relative.parts[0]
    return "host" if relative.stem == "host" else "top"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".") / "src" / "platform"
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cc"):
            continue
        source = room(pathlib.PurePosixPath(path.relative_to(root).as_posix()))
        if source not in ALLOWED:
            faults.append(f"{path}: folder {source}/ has no rule in this check")
            continue
        for target_path in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = room(pathlib.PurePosixPath(target_path))
            if target not in ALLOWED[source]:
                faults.append(f"{path}: includes platform/{target_path} ({source} may not use {target})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
