#!/usr/bin/env python3
"""The layer rules over the #include lines of the sources, read as text (no build needed).

Rules:
  layers     each layer includes from the project only the folders its entry in LAYERS names:
             platform/ nothing of core/, ace/ or roster/; core/ no program (nothing of ace/ or
             roster/); ace/ and roster/ nothing of each other.
  hosts      a file of platform/ outside the hosts' folders (HOSTS) includes no header of them:
             the host is chosen at link time.
  ncurses    only the files named in NCURSES_FILES include an ncurses header, and each of them
             does (the list stays true when a file is moved or split).
  cycles     no include in the folders of ACYCLIC runs back up: neither an include cycle between
             files (a file included, directly or not, by a file it includes), nor one between
             modules. A module is a header and the source of the same name beside it (report.h,
             report.cpp); a header that includes another module's header while that module,
             directly or not, includes it back is a cycle.

An include is resolved as the compiler does for the project's own headers: a quoted one beside the
including file first, then (quoted or angled) from the source folder. Each finding names the file,
its line, the include as written and the rule; the exit status is 1 when there is one.
Usage: layers.py SOURCE_DIR"""

import os
import posixpath
import re
import sys
from collections import deque

# Each layer's folder and the folders of the project it may include from.
LAYERS = {
    "platform": ("platform",),
    "core": ("platform", "core"),
    "ace": ("platform", "core", "ace"),
    "roster": ("platform", "core", "roster"),
}

# The hosts of platform/: the rest of platform/ includes none of their headers.
HOSTS = ("platform/terminal/", "platform/script/")

# The one place that names the files which may include ncurses.
NCURSES_FILES = (
    "platform/terminal/capabilities.cpp",
    "platform/terminal/curses_frames.cpp",
)

# The headers ncurses installs, included as NAME, ncurses/NAME or ncursesw/NAME.
NCURSES_HEADERS = {
    "curses.h", "cursesapp.h", "cursesf.h", "cursesm.h", "cursesp.h", "cursesw.h", "cursslk.h",
    "eti.h", "etip.h", "form.h", "menu.h", "nc_tparm.h", "ncurses.h", "ncurses_dll.h", "panel.h",
    "term.h", "term_entry.h", "termcap.h", "tic.h", "unctrl.h",
}

# The folders whose include graph holds no cycle.
ACYCLIC = ("platform",)

# Every folder of the project's sources (the ncurses rule looks at all of them).
SOURCE_FOLDERS = ("platform", "core", "ace", "roster", "tools", "tests", "bench")
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Include:
    """One #include line: the file it is in, its line, how it is written, what it reaches."""

    def __init__(self, source, line, spelled, target):
        self.source = source
        self.line = line
        self.spelled = spelled
        self.target = target  # the project file, relative to the source folder; None for others

    def where(self):
        return f"{self.source}:{self.line}: #include {self.spelled}"


def top_folder(path):
    return path.split("/", 1)[0]


def within(path, folder):
    return path.startswith(folder.rstrip("/") + "/")


def sources(root):
    """The project's source files, relative to root, sorted."""
    found = []
    for folder in SOURCE_FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    relative = os.path.relpath(os.path.join(directory, name), root)
                    found.append(relative.replace(os.sep, "/"))
    return sorted(found)


def resolve(root, source, delimiter, name):
    candidates = [posixpath.join(posixpath.dirname(source), name)] if delimiter == '"' else []
    candidates.append(name)
    for candidate in candidates:
        candidate = posixpath.normpath(candidate)
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def includes_of(root, source):
    found = []
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                delimiter, name = match.groups()
                spelled = f'"{name}"' if delimiter == '"' else f"<{name}>"
                target = resolve(root, source, delimiter, name)
                found.append(Include(source, number, spelled, target))
    return found


def is_ncurses(include):
    if include.target is not None:
        return False
    name = include.spelled[1:-1]
    for prefix in ("ncursesw/", "ncurses/"):
        if name.startswith(prefix):
            name = name[len(prefix):]
    return name in NCURSES_HEADERS


def check_layers(include):
    layer = top_folder(include.source)
    if layer not in LAYERS or include.target is None:
        return None
    allowed = LAYERS[layer]
    if top_folder(include.target) in allowed:
        return None
    named = " and ".join(f"{folder}/" for folder in allowed)
    return f"{include.where()} -- rule layers: {layer}/ includes only {named}"


def check_hosts(include):
    if include.target is None or not within(include.source, "platform"):
        return None
    if any(within(include.source, host) for host in HOSTS):
        return None
    for host in HOSTS:
        if within(include.target, host):
            return (f"{include.where()} -- rule hosts: platform/ outside "
                    f"{' and '.join(HOSTS)} includes no header of them")
    return None


def check_ncurses(all_includes):
    findings = []
    users = set()
    for include in all_includes:
        if is_ncurses(include):
            users.add(include.source)
            if include.source not in NCURSES_FILES:
                findings.append(f"{include.where()} -- rule ncurses: only "
                                f"{', '.join(NCURSES_FILES)} include ncurses")
    for allowed in NCURSES_FILES:
        if allowed not in users:
            findings.append(f"{allowed}: named in NCURSES_FILES of tests/lint/layers.py but "
                            "includes no ncurses header -- rule ncurses: the list names the files "
                            "that include it")
    return findings


def module_of(path):
    return posixpath.splitext(path)[0]


def path_back(graph, start, goal):
    """The includes of a shortest way from start to goal in graph (node -> [(node, include)]),
    or None when goal cannot be reached."""
    came = {start: None}
    queue = deque([start])
    while queue:
        node = queue.popleft()
        if node == goal:
            steps = []
            while came[node] is not None:
                node, include = came[node]
                steps.append(include)
            return list(reversed(steps))
        for following, include in graph.get(node, ()):
            if following not in came:
                came[following] = (node, include)
                queue.append(following)
    return None


def told(steps):
    return "; ".join(f"{step.source} includes {step.target}" for step in steps)


def check_cycles(folder, all_includes):
    edges = [i for i in all_includes
             if within(i.source, folder) and i.target is not None and within(i.target, folder)]
    files, modules = {}, {}
    for include in edges:
        files.setdefault(include.source, []).append((include.target, include))
        source, target = module_of(include.source), module_of(include.target)
        if source != target:
            modules.setdefault(source, []).append((target, include))
    findings = []
    rule = f"rule cycles: no include in {folder}/ runs back up"
    for include in edges:
        if include.source == include.target:
            findings.append(f"{include.where()} -- {rule}: the file includes itself")
            continue
        steps = path_back(files, include.target, include.source)
        if steps is not None:
            findings.append(f"{include.where()} -- {rule}: a file cycle, back through "
                            f"{told(steps)}")
            continue
        source, target = module_of(include.source), module_of(include.target)
        if source == target:
            continue
        steps = path_back(modules, target, source)
        if steps is not None:
            findings.append(f"{include.where()} -- {rule}: a module cycle, back through "
                            f"{told(steps)}")
    return findings


def by_place(finding):
    """Sorts findings by file, then line number."""
    source, _, rest = finding.partition(":")
    line = rest.split(":", 1)[0]
    return (source, int(line) if line.isdigit() else 0, finding)


def main(arguments):
    if len(arguments) != 1:
        print(__doc__.rsplit("\n", 1)[-1], file=sys.stderr)
        return 2
    root = arguments[0]
    files = sources(root)
    if not files:
        print(f"no sources found under {root}")
        return 1
    all_includes = [include for source in files for include in includes_of(root, source)]
    findings = []
    for include in all_includes:
        for check in (check_layers, check_hosts):
            finding = check(include)
            if finding:
                findings.append(finding)
    findings += check_ncurses(all_includes)
    for folder in ACYCLIC:
        findings += check_cycles(folder, all_includes)
    if not findings:
        print(f"layers: {len(all_includes)} includes of {len(files)} files keep the rules")
        return 0
    print(f"layers: {len(findings)} includes break the rules:")
    for finding in sorted(findings, key=by_place):
        print(f"  {finding}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
