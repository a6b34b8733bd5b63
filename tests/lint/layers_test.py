#!/usr/bin/env python3
"""The layer check on scratch source trees: a tree that keeps every rule passes, and each rule
fails a tree with one include that breaks it, naming the file, its line, the include and the rule.
The trees have platform/ in subfolders by job, as the check must read them too.

Usage: layers_test.py"""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402

# A tree that keeps every rule: each layer includes those to its left, the hosts include the
# rest of platform/, and the ncurses files include ncurses.
SOUND = {
    "platform/files/bytes.h": "#pragma once\n",
    "platform/files/bytes.cpp": '#include "platform/files/bytes.h"\n'
                                '#include "platform/run/report.h"\n',
    "platform/run/report.h": "#pragma once\n#include <string>\n",
    "platform/run/report.cpp": '#include "platform/run/report.h"\n',
    "platform/screen/console.h": '#pragma once\n#include "platform/files/bytes.h"\n',
    "platform/screen/console.cpp": '#include "console.h"\n#include "platform/run/report.h"\n',
    "platform/script/script.h": '#include "platform/screen/console.h"\n',
    "platform/terminal/session.h": '#include "platform/screen/console.h"\n',
    "platform/terminal/session.cpp": '#include "session.h"\n#include "platform/run/report.h"\n',
    "core/grid.h": '#include "platform/screen/console.h"\n',
    "core/grid.cpp": '#include "core/grid.h"\n',
    "ace/start.h": '#include "core/grid.h"\n',
    "roster/start.h": '#include "core/grid.h"\n#include "platform/files/bytes.h"\n',
    "tests/core/grid_test.cpp": '#include "ace/start.h"\n#include "roster/start.h"\n'
                                '#include "platform/script/script.h"\n',
}
for allowed in layers.NCURSES_FILES:
    SOUND[allowed] = "#include <ncursesw/curses.h>\n#include <term.h>\n"


def check(tree):
    """The check's status and its report over the files of tree (path -> text)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        report = io.StringIO()
        with contextlib.redirect_stdout(report):
            status = layers.main([root])
        return status, report.getvalue()


class LayersTest(unittest.TestCase):
    def assertFinds(self, changes, *expected):
        """The sound tree with changes (path -> text; None removes the file) fails with exactly
        one finding per expected text, each a finding's beginning."""
        tree = dict(SOUND)
        for path, text in changes.items():
            if text is None:
                del tree[path]
            else:
                tree[path] = text
        status, report = check(tree)
        self.assertEqual(status, 1, report)
        findings = [line.strip() for line in report.splitlines()[1:]]
        self.assertEqual(len(findings), len(expected), report)
        for finding, text in zip(findings, expected):
            self.assertTrue(finding.startswith(text), f"{finding!r} begins otherwise than {text!r}")

    def test_a_tree_that_keeps_the_rules_passes(self):
        status, report = check(SOUND)
        self.assertEqual(status, 0, report)
        self.assertIn("keep the rules", report)

    def test_each_layer_includes_only_those_to_its_left(self):
        self.assertFinds({"platform/files/bytes.cpp": '#include "platform/run/report.h"\n'
                                                      '#include "core/grid.h"\n'},
                         'platform/files/bytes.cpp:2: #include "core/grid.h" -- rule layers: '
                         'platform/ includes only platform/')
        self.assertFinds({"core/grid.cpp": '#include "core/grid.h"\n#include "roster/start.h"\n',
                          "core/pick.h": '#include "ace/start.h"\n'},
                         'core/grid.cpp:2: #include "roster/start.h" -- rule layers: core/ '
                         'includes only platform/ and core/',
                         'core/pick.h:1: #include "ace/start.h" -- rule layers: core/ includes '
                         'only platform/ and core/')
        self.assertFinds({"ace/start.cpp": '#include "ace/start.h"\n#include "roster/start.h"\n',
                          "roster/main.cpp": '#include <ace/start.h>\n',
                          "tools/demo.h": "", "platform/run/demo.cpp": '#include "tools/demo.h"\n'},
                         'ace/start.cpp:2: #include "roster/start.h" -- rule layers: ace/ '
                         'includes only platform/ and core/ and ace/',
                         'platform/run/demo.cpp:1: #include "tools/demo.h" -- rule layers: '
                         'platform/ includes only platform/',
                         'roster/main.cpp:1: #include <ace/start.h> -- rule layers: roster/ '
                         'includes only platform/ and core/ and roster/')

    def test_only_the_hosts_include_the_hosts(self):
        self.assertFinds({"platform/run/exit.cpp": '#include "platform/terminal/session.h"\n',
                          "platform/files/names.h": '#include "../script/script.h"\n'},
                         'platform/files/names.h:1: #include "../script/script.h" -- rule hosts',
                         'platform/run/exit.cpp:1: #include "platform/terminal/session.h" -- '
                         'rule hosts')

    def test_only_the_named_files_include_ncurses(self):
        allowed = layers.NCURSES_FILES[0]
        self.assertFinds({"core/grid.cpp": '#include "core/grid.h"\n#include <ncurses.h>\n',
                          "platform/terminal/session.cpp": '#include <ncursesw/panel.h>\n',
                          "tests/core/grid_test.cpp": '#include "termcap.h"\n',
                          allowed: "#include <string>\n"},
                         'core/grid.cpp:2: #include <ncurses.h> -- rule ncurses',
                         f"{allowed}: named in NCURSES_FILES",
                         'platform/terminal/session.cpp:1: #include <ncursesw/panel.h> -- rule '
                         'ncurses',
                         'tests/core/grid_test.cpp:1: #include "termcap.h" -- rule ncurses')
        # A project header that shares a name with one of ncurses is the project's.
        status, report = check({**SOUND, "core/menu.h": "", "core/grid.cpp": '#include "menu.h"\n'})
        self.assertEqual(status, 0, report)

    def test_no_include_in_platform_runs_back_up(self):
        # Two modules in different folders: a header includes the other's, whose source includes
        # it back.
        self.assertFinds({"platform/run/report.cpp": '#include "platform/run/report.h"\n'
                                                     '#include "platform/screen/console.h"\n',
                          "platform/screen/console.h": '#include "platform/run/report.h"\n'},
                         'platform/run/report.cpp:2: #include "platform/screen/console.h" -- '
                         'rule cycles: no include in platform/ runs back up: a module cycle, back '
                         'through platform/screen/console.cpp includes platform/run/report.h',
                         'platform/screen/console.cpp:2: #include "platform/run/report.h" -- rule '
                         'cycles',
                         'platform/screen/console.h:1: #include "platform/run/report.h" -- rule '
                         'cycles: no include in platform/ runs back up: a module cycle, back '
                         'through platform/run/report.cpp includes platform/screen/console.h')
        # Headers that include each other through a third, and a header that includes itself.
        self.assertFinds({"platform/run/report.h": '#include "platform/run/exit.h"\n',
                          "platform/run/exit.h": '#include "../files/bytes.h"\n',
                          "platform/files/bytes.h": '#include "bytes.h"\n'
                                                    '#include "platform/run/report.h"\n'},
                         'platform/files/bytes.cpp:2: #include "platform/run/report.h" -- rule '
                         'cycles: no include in platform/ runs back up: a module cycle',
                         'platform/files/bytes.h:1: #include "bytes.h" -- rule cycles: no include '
                         'in platform/ runs back up: the file includes itself',
                         'platform/files/bytes.h:2: #include "platform/run/report.h" -- rule '
                         'cycles: no include in platform/ runs back up: a file cycle, back through '
                         'platform/run/report.h includes platform/run/exit.h; '
                         'platform/run/exit.h includes platform/files/bytes.h',
                         'platform/run/exit.h:1: #include "../files/bytes.h" -- rule cycles',
                         'platform/run/report.h:1: #include "platform/run/exit.h" -- rule cycles')

if __name__ == "__main__":
    unittest.main()
