#!/usr/bin/env python3
"""Lists the includes of the project's own sources that run back up.

A module is a header and the source of the same name (platform/devices/console.h and .cpp are one
module); module A depends on module B when a file of A includes a header of B. An include runs
back up when B, directly or through other modules, depends on A again, so that neither lies below
the other. A depth-first walk over the modules in name order finds one such edge for each cycle it
closes (its back edges); each is printed with the cycle, and the exit status is 1 when there is
any, 0 otherwise.

Usage: include_back_edges.py [SOURCE_DIR [FOLDER]]
SOURCE_DIR defaults to the folder above this script; with FOLDER (platform, core/...) only the
modules under it and the includes among them are walked.
"""

import os
import re
import sys
from collections import defaultdict

FOLDERS = ("platform", "core", "ace", "roster", "tools", "tests", "bench")
SUFFIXES = (".cpp", ".h", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root):
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SUFFIXES):
                    yield os.path.relpath(os.path.join(base, name), root)


def resolve(root, including, included, by_tail):
    """The project file an include names, relative to root, or None for a file not ours."""
    for candidate in (os.path.join(os.path.dirname(including), included), included):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    # A folder on the include path (tests/support, say): the one file whose path ends so.
    matches = by_tail.get(os.path.basename(included), [])
    matches = [m for m in matches if m.endswith(os.sep + included) or m == included]
    return matches[0] if len(matches) == 1 else None


def module_of(path):
    return os.path.splitext(path)[0]


def module_graph(root):
    files = sorted(sources(root))
    by_tail = defaultdict(list)
    for path in files:
        by_tail[os.path.basename(path)].append(path)
    graph = defaultdict(set)
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for included in INCLUDE.findall(text):
            target = resolve(root, path, included, by_tail)
            if target is None:
                continue
            a, b = module_of(path), module_of(target)
            if a != b:
                graph[a].add(b)
    return graph


def back_edges(graph):
    """The back edges of a depth-first walk over the modules in name order: each closes a cycle,
    given as the chain of modules from the edge's target down to its source."""
    found = []
    done = set()
    for root in sorted(graph):
        if root in done:
            continue
        # The walk's path, as (module, the modules it includes still to visit).
        path = [(root, iter(sorted(graph.get(root, ()))))]
        on_path = {root: 0}
        while path:
            node, rest = path[-1]
            nxt = next(rest, None)
            if nxt is None:
                path.pop()
                del on_path[node]
                done.add(node)
            elif nxt in on_path:
                found.append((node, nxt, [m for m, _ in path[on_path[nxt]:]] + [nxt]))
            elif nxt not in done:
                on_path[nxt] = len(path)
                path.append((nxt, iter(sorted(graph.get(nxt, ())))))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(__file__))
    graph = module_graph(os.path.abspath(root))
    if len(sys.argv) > 2:
        inside = sys.argv[2].rstrip("/") + "/"
        graph = {a: {b for b in bs if b.startswith(inside)}
                 for a, bs in graph.items() if a.startswith(inside)}
    found = back_edges(graph)
    for a, b, cycle in found:
        print(f"{a} -> {b}   (cycle: {' -> '.join(cycle)})")
    print(f"{len(found)} includes run back up" if found else "no include runs back up")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
