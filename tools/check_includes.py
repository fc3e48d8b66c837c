#!/usr/bin/env python3
"""Fails when an #include between the folders of src/ runs against the libraries' order.

Each folder under src/ is one library, and CMakeLists.txt links them in one direction only;
this table is the same order, so that an include that would need a link the other way is
caught where it is written, not at some later link. A folder reaches its own files and those
of every folder it stands on, directly or through another.
"""
import pathlib
import re
import sys

STANDS_ON = {
    "platform": set(),
    "screen": {"platform"},
    "cardfile": {"platform"},
    "core": {"screen", "cardfile"},
    "utilities": {"core"},
    "notepad": {"utilities"},
    "cards": {"utilities"},
    "terminal": {"cards"},
    "session": {"terminal", "notepad"},
    "convert": {"platform", "cardfile"},
    "contacts": {"notepad"},
    "remote": {"platform"},
    "launcher": set(),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def reach(folder, seen=None):
    """Every folder `folder` may include from, itself among them."""
    seen = set() if seen is None else seen
    if folder not in seen:
        seen.add(folder)
        for below in STANDS_ON[folder]:
            reach(below, seen)
    return seen


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".") / "src"
    faults = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in STANDS_ON:
            faults.append(f"{folder}: a folder this check has no rule for")
            continue
        allowed = reach(folder.name)
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cc"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for target in INCLUDE.findall(text):
                if target in STANDS_ON and target not in allowed:
                    faults.append(f"{path}: includes {target}/ ({folder.name} does not stand on it)")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
