#!/usr/bin/env python3
"""Fails when the include lines of the layered folders break the layering.

A unit is a header and its source, named by folder and stem ("platform/form"). Units must not
include each other round a circle, and a folder may include only the folders below it:
    app -> window -> platform -> Qt, window -> cipher
The cipher's library includes nothing but itself and the standard library, whose headers are
the lower-case names without a dot or a slash. Tests and benchmarks of a folder sit on top of
it and may also use testing/, what the tests share, which sits on Qt alone.
usage: check_layers.py REPOSITORY
"""
import pathlib
import re
import sys

# What each folder's own files may include from the repository, besides themselves.
allowed = {
    "cipher": set(),
    "platform": set(),
    "window": {"platform", "cipher"},
    "app": {"window", "platform"},
    "testing": set(),  # Qt alone, so that the tests of every layer can use it
}
on_top = {"tests", "bench"}  # subfolders that may also include testing/
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
standard_header = re.compile(r"[a-z_]+")


def main(root):
    faults = []
    graph = {}
    units = set()
    for folder in allowed:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            relative = path.relative_to(root)
            parts = relative.parts
            unit = f"{folder}/{path.stem}" if len(parts) == 2 else None
            if unit:
                units.add(unit)
            may = allowed[folder] | {folder} | ({"testing"} if parts[1] in on_top else set())
            for kind, name in include.findall(path.read_text()):
                target = name.split("/")[0]
                if kind == '"' and "/" in name and (root / name).exists() or target == "testing":
                    if target not in may:
                        faults.append(f"{relative}: includes {name}, above or beside its layer")
                    if unit and len(name.split("/")) == 2:
                        other = f"{target}/{pathlib.PurePath(name).stem}"
                        if other != unit:
                            graph.setdefault(unit, set()).add(other)
                elif folder == "cipher" and unit and not standard_header.fullmatch(name):
                    faults.append(f"{relative}: includes <{name}>, not the standard library")
    faults += [f"units include each other round a circle: {' -> '.join(c)}" for c in circles(graph)]
    for fault in faults:
        print(fault)
    print(f"{len(units)} units checked, {len(faults)} faults")
    return 1 if faults else 0


def circles(graph):
    """One circle through each unit that lies on one, found by a depth-first walk."""
    found, state, path = [], {}, []

    def walk(unit):
        state[unit] = "open"
        path.append(unit)
        for other in sorted(graph.get(unit, ())):
            if state.get(other) == "open":
                found.append(path[path.index(other):] + [other])
            elif other not in state:
                walk(other)
        path.pop()
        state[unit] = "done"

    for unit in sorted(graph):
        if unit not in state:
            walk(unit)
    return found


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
