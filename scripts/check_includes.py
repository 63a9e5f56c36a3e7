#!/usr/bin/env python3
"""Holds every #include "..." of src/ against the include table of docs/architecture.md, the one place that
says which folder may include which: a folder includes itself and the folders its row names, nothing else.
The table itself must not let two folders reach each other. Part of `make lint`.

Usage: check_includes.py [ROOT]    (ROOT holds docs/ and src/; the checkout by default)
"""
import os
import re
import sys

TABLE_HEADER = re.compile(r"^\|\s*folder\s*\|\s*includes from\s*\|")
# A folder ("lesson/", "frontends/web/") or a file of src/ itself ("main.cpp"), in backticks.
PLACE = re.compile(r"`([A-Za-z_/]+/|[A-Za-z_]+\.cpp)`")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(doc_path):
    """The include table: {folder: set of folders it may include}, read from the doc's markdown table."""
    rows = {}
    with open(doc_path, encoding="utf-8") as doc:
        lines = doc.read().splitlines()
    start = next((index for index, line in enumerate(lines) if TABLE_HEADER.match(line)), None)
    if start is None:
        sys.exit(f"check_includes: no include table (| folder | includes from |) in {doc_path}")
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 2:
            sys.exit(f"check_includes: a row of the include table without two cells: {line}")
        allowed = set(PLACE.findall(cells[1]))
        for place in PLACE.findall(cells[0]):
            rows[place] = allowed
    return rows


def place_of(path, table):
    """The table's folder (or file) that `path`, relative to src/, lies in: the longest that holds it."""
    if path in table:
        return path
    folders = [place for place in table if place.endswith("/") and path.startswith(place)]
    return max(folders, key=len) if folders else None


def reaches(table, start, goal):
    """Whether `goal` is reachable from `start` over the table's rows."""
    seen, waiting = set(), [start]
    while waiting:
        place = waiting.pop()
        for following in table.get(place, ()):
            if following == goal:
                return True
            if following not in seen:
                seen.add(following)
                waiting.append(following)
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    doc = os.path.join(root, "docs", "architecture.md")
    source = os.path.join(root, "src")
    table = read_table(doc)
    problems = []
    for place, allowed in sorted(table.items()):
        for other in sorted(allowed):
            if other not in table:
                problems.append(f"docs/architecture.md: {place} may include {other}, which has no row of its own")
            elif reaches(table, other, place):
                problems.append(f"docs/architecture.md: {place} and {other} reach each other")
    checked = 0
    for folder, _, names in os.walk(source):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), source)
            place = place_of(path, table)
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as file:
                for number, line in enumerate(file, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    checked += 1
                    included = match.group(1)
                    target = place_of(included, table)
                    if place is None:
                        problems.append(f"src/{path}: not in any folder of the include table")
                        break
                    if target is None:
                        problems.append(f"src/{path}:{number}: {included} is in no folder of the include table")
                    elif target != place and target not in table[place]:
                        allowed = ", ".join(sorted(table[place])) or "nothing outside itself"
                        problems.append(f"src/{path}:{number}: {place} may not include {target} ({included}); "
                                        f"docs/architecture.md lets it include {allowed}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_includes: {len(problems)} forbidden includes (the table is in docs/architecture.md)")
        return 1
    print(f"check_includes: {checked} includes of src/ keep to the include table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
