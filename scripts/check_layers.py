#!/usr/bin/env python3
"""Checks that every quoted #include in the engine's folders points down.

The engine is built in floors; a file may include headers of its own folder
and of any lower floor, never of a higher one, and never of a sibling folder
on its own floor except where ALLOWED_SIDEWAYS says so. CONTRIBUTING.md
describes the floors; this table is the one place they are written for tools.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository root)
Exit status 0 when every include keeps the rule, 1 otherwise (each offending
line is printed as path:line: message).
"""
import os
import re
import sys

# Floor number of each folder: higher numbers lie lower in the house.
# imaging/library is matched before imaging (longest prefix wins).
FLOORS = {
    "apps": 0,
    "api": 1,
    "engine": 2,
    "brush": 3,
    "composite": 3,
    "undo": 3,
    "mask": 3,
    "imaging": 3,
    "script": 3,
    "io": 3,
    "tablet": 3,
    "host": 3,
    "core": 4,
    "imaging/library": 5,
    "platform": 5,
}

# Headers a subsystem may include from a sibling subsystem on its own floor.
# undo/dirty_rect.h only widens the rectangle every painting operation marks
# for the next undo step (two inline functions on the state record).
ALLOWED_SIDEWAYS = {
    "undo/dirty_rect.h",
}

# Folders that are not part of the engine and are not checked (tests, tools,
# build trees). Anything else holding C or C++ files must have a floor.
NOT_ENGINE = {"tests", "bench", "fuzz", "examples", "docs", "data", "scripts", "include", "out", ".ci", ".git"}

SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(rel_path):
    """The floor folder a repository-relative path belongs to, or None."""
    parts = rel_path.split("/")
    if len(parts) >= 3 and parts[0] == "imaging" and parts[1] == "library":
        return "imaging/library"
    if len(parts) >= 2:
        return parts[0]
    return None


def check_include(src_folder, src_rel, target, public_headers):
    """None when the include keeps the rule, else the reason it does not."""
    if target in public_headers:
        # The public headers (include/): for the exported entries and the host programs.
        if src_folder in ("api", "apps"):
            return None
        return "only api/ and apps/ include the public headers"
    if "/" not in target:
        # A header beside the including file (host programs use these).
        return None if src_folder == "apps" else 'name headers by their folder ("core/errors.h")'
    dst_folder = folder_of(target)
    if dst_folder not in FLOORS:
        return "includes %s from a folder without a floor" % target
    if src_folder == "apps":
        return "host programs see the public header only"
    base = os.path.basename(src_rel)
    if src_folder == dst_folder:
        return None
    src_floor, dst_floor = FLOORS[src_folder], FLOORS[dst_folder]
    if base.endswith("_types.h") and src_floor == 3:
        # A subsystem's plain-data group header sees core's types only.
        if dst_folder == "core" and os.path.basename(target).endswith("_types.h"):
            return None
        return "a *_types.h header includes only core's *_types.h headers"
    if src_rel == "core/engine_state.h" and dst_floor == 3 and os.path.basename(target).endswith("_types.h"):
        # The state record gathers each subsystem's plain-data group.
        return None
    if dst_floor > src_floor:
        return None
    if dst_floor == src_floor and target in ALLOWED_SIDEWAYS:
        return None
    if dst_floor == src_floor:
        return "sideways include of %s (%s/ and %s/ share a floor; combine them in engine/)" % (
            target, src_folder, dst_folder)
    return "upward include of %s (%s/ lies below %s/)" % (target, src_folder, dst_folder)


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    checked = 0
    include_dir = os.path.join(root, "include")
    public_headers = set(os.listdir(include_dir)) if os.path.isdir(include_dir) else {"tessary.h"}
    for top in sorted(os.listdir(root)):
        top_path = os.path.join(root, top)
        if not os.path.isdir(top_path) or top in NOT_ENGINE or top.startswith("build") or top.startswith("."):
            continue
        for dirpath, dirnames, filenames in os.walk(top_path):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                src_folder = folder_of(rel)
                if src_folder not in FLOORS:
                    faults.append("%s:1: folder %s/ has no floor in scripts/check_layers.py" % (rel, top))
                    break
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        reason = check_include(src_folder, rel, m.group(1), public_headers)
                        if reason is not None:
                            faults.append("%s:%d: %s" % (rel, lineno, reason))
    for fault in faults:
        print(fault)
    if faults:
        print("check_layers: %d include(s) break the floors rule (see CONTRIBUTING.md)" % len(faults))
        return 1
    print("check_layers: %d files keep the floors rule" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
