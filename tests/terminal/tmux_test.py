#!/usr/bin/env python3
"""Drives the built editors in a real terminal emulator (tmux, 80x25, xterm-256color, UTF-8).

Usage: tmux_test.py CASE --ace PATH --roster PATH --demo PATH

Each case runs in its own temporary folder with demo files written by make-demo, on its own tmux
server socket, which is killed at the end. Every wait has a time limit, so no case can hang.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmux_pane import COLUMNS, ROWS, UTF8, Failure, Pane, check, kernel_wait  # noqa: E402
from tmux_pane import running  # noqa: E402
from screen_cells import cell_styles, visible_cells  # noqa: E402


def grid_cell(screen, offset):
    """The two hex characters of a record offset in the grid (16 a row, groups of four)."""
    row, column = 3 + offset // 16, 2 + (offset % 16) * 3 + (offset % 16) // 4 * 2
    return screen[row - 1][column - 1:column + 1]


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


# --- cases -------------------------------------------------------------------------------------


def start_ace(args, work, name, env=None, extra=""):
    pane = Pane(name, work, "%s%s" % (shlex.quote(args.ace), extra), env)
    pane.wait_text("Use arrow keys")
    return pane


def load_first_pilot(pane):
    pane.send("Enter")
    return pane.wait_for(lambda s: s[0].startswith(" Demo"), "the loaded pilot")


def case_startup(args, work):
    pane = start_ace(args, work, "startup")
    try:
        screen = pane.screen()
        check(screen[1] == "═" * 55 + "╪" + "═" * 24, "row 2 is the double frame line", screen)
        check(screen[0][55] == "│" and screen[8][55] == "┤" and screen[15][55] == "└",
              "frame column 56", screen)
        check(screen[8][:55] == "─" * 55, "row 9 is a single line", screen)
        check(screen[9] .startswith(" 00 No.3 Sqd  01 No.11 Sqd  02 No.40 Sqd  03 No.60 Sqd │"),
              "the first squadron legend row", screen)
        styled = cell_styles(pane.screen_with_colors())
        # Palette 14 (yellow) on 1 (blue) for the picker prompt; 9 (light blue) for the frame,
        # from the 256-color palette's entries nearest to VGA's colors.
        check(styled[0][1][1:3] == (227, 19), "prompt colors %r" % (styled[0][1],), screen)
        check(styled[1][0][1:3] == (63, 19), "frame colors %r" % (styled[1][0],), screen)
        check(styled[9][1][1] == 34, "legend color %r" % (styled[9][1],), screen)
        # Row 25 around the footer keeps the terminal's own colors.
        edge = [styled[24][c][1:3] if c < len(styled[24]) else (None, None) for c in (0, 1, 78, 79)]
        check(edge == [(None, None)] * 4, "row 25 columns 1-2 and 79-80 %r" % (edge,), screen)
        # Waiting for a key must not use the processor.
        pid = pane.program_pid(args.ace)
        before = cpu_ticks(pid)
        time.sleep(1.0)
        used = cpu_ticks(pid) - before
        check(used <= 5, "idle program used %d clock ticks in one second" % used)
        pane.quit("Alt-Q in the first picker")
    finally:
        pane.close()
    pane = Pane("startup-roster", work, shlex.quote(args.roster))
    try:
        screen = pane.wait_for(lambda s: "┴" in s[10], "the roster frame")
        check(screen[1] == "═" * 55 + "╪" + "═" * 24, "roster row 2", screen)
        check(screen[10][:55] == "─" * 55 and screen[10][55] == "┴", "roster row 11", screen)
        pane.quit("tzroster")
    finally:
        pane.close()


def open_entry_with(pane, screen, digit):
    """Opens value entry on offset 1 and types one digit, seen on the prompt row; returns the
    offset's old text."""
    old = grid_cell(screen, 1)
    pane.send("Enter")
    pane.wait_text("Change from %s to .." % old)
    pane.send(digit)
    pane.wait_text("Change from %s to %s." % (old, digit))
    return old


def type_new_value(pane, screen):
    """Opens value entry on offset 1 and types a value other than the one shown, digit by digit,
    each seen on the prompt row; returns the old and the new text. Enter is left to the caller."""
    new = "3F" if grid_cell(screen, 1) != "3F" else "40"
    old = open_entry_with(pane, screen, new[0])
    pane.send(new[1])
    pane.wait_text("Change from %s to %s " % (old, new))
    return old, new


def case_edit_round_trip(args, work):
    before = file_bytes(os.path.join(work, "ACE.DAT"))
    pane = start_ace(args, work, "edit")
    try:
        screen = load_first_pilot(pane)
        old, new = type_new_value(pane, screen)
        pane.send("Enter")
        screen = pane.wait_text("Offset 001 changed from %s to %s" % (old, new))
        check(grid_cell(screen, 1) == new, "the grid shows the new value", screen)
        pane.send("Escape")
        pane.wait_for(lambda s: s[21].strip() == "", "value entry to end")
        pane.quit("edit round trip")
    finally:
        pane.close()
    after = file_bytes(os.path.join(work, "ACE.DAT"))
    check(len(after) == len(before), "the file keeps its length")
    changed = [i for i in range(len(before)) if before[i] != after[i]]
    check(len(changed) == 1, "exactly one byte changed, not %d" % len(changed))
    check(before[changed[0]] == int(old, 16) and after[changed[0]] == int(new, 16),
          "byte %d went from %02X to %02X" % (changed[0], before[changed[0]], after[changed[0]]))


def case_cursor_move_sends_little(args, work):
    pane = start_ace(args, work, "diff")
    log = os.path.join(work, "output.log")
    try:
        load_first_pilot(pane)
        pane.tmux("pipe-pane", "-o", "-t", "main", "cat > %s" % shlex.quote(log))
        time.sleep(0.2)
        pane.send("Right")
        pane.wait_text("Offset: 002")
        time.sleep(0.2)
        pane.tmux("pipe-pane", "-t", "main")
        sent = os.path.getsize(log)
        # Two grid cells and a digit of the offset line change; a redraw would be 2000 bytes.
        check(0 < sent < 400, "a cursor move sent %d bytes" % sent)
        print("cursor move sent %d bytes" % sent)
        pane.quit("cursor move sends little")
    finally:
        pane.close()


def case_esc_and_alt_q(args, work):
    pane = start_ace(args, work, "escape")
    log = os.path.join(work, "exit.log")
    try:
        screen = load_first_pilot(pane)
        pane.send("Enter")
        pane.wait_text("Change from %s to .." % grid_cell(screen, 1))
        # A lone Esc ends value entry; a q after it is a plain key and ends nothing.
        pane.send("Escape")
        pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
        pane.send("q")
        time.sleep(0.5)
        screen = pane.screen()
        check(not any(l.startswith("EXIT=") for l in screen), "Esc then q must not exit", screen)
        check(screen[0].startswith(" Demo"), "the editor is still shown", screen)
        pane.tmux("pipe-pane", "-o", "-t", "main", "cat > %s" % shlex.quote(log))
        time.sleep(0.2)
        pane.send("M-Q")  # Esc and a capital Q, sent together
        status, screen = pane.exit_status()
        check(status == 0, "Alt-Q exits 0, got %d" % status, screen)
        check(not any("═" in line for line in screen), "the shell screen is back", screen)
        pane.tmux("pipe-pane", "-t", "main")
        # The alternate screen hides the cleared screen: leaving it is all that is sent, with a
        # clear just before, for a terminal that ignores the switch.
        with open(log, "rb") as sent:
            leaving = sent.read().split(b"EXIT=")[0]
        check(len(leaving) < 100 and leaving.count(b"\x1b[H\x1b[2J\x1b[?1049l") == 1,
              "Alt-Q sent %d bytes: %r" % (len(leaving), leaving[:80]))
    finally:
        pane.close()
    # Without an alternate screen the cleared screen is what stays.
    pane = start_ace(args, work, "escape-vt100", env={"TERM": "vt100", "LANG": "C", "LC_ALL": "C"})
    try:
        load_first_pilot(pane)
        pane.send("M-q")
        status, screen = pane.exit_status()
        check(status == 0, "vt100: Alt-Q exits 0, got %d" % status, screen)
        check(not any(line.startswith(" Demo") or "Offset:" in line for line in screen[:24]),
              "vt100: the cleared screen stays", screen)
        # The shell goes on where the clear left the cursor, not over the footer.
        check(screen[0].startswith("EXIT=0") and "ALT-Q" not in screen[24][:8],
              "vt100: the shell goes on at row 1", screen)
    finally:
        pane.close()


def case_shift_tab_backspace(args, work):
    before = file_bytes(os.path.join(work, "ACE.DAT"))
    pane = start_ace(args, work, "keys")
    try:
        old = open_entry_with(pane, load_first_pilot(pane), "3")
        pane.send("BSpace")
        pane.wait_text("Change from %s to .. " % old)
        pane.send("3")
        pane.wait_text("Change from %s to 3." % old)
        pane.send("F")
        pane.wait_text("Change from %s to 3F" % old)
        # Shift-Tab drops the digits and goes one offset back: from 1 it wraps to 92.
        pane.send("BTab")
        pane.wait_text("Offset: 092")
        pane.send("Escape")
        pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "the help line")
        pane.quit("shift tab backspace")
    finally:
        pane.close()
    check(file_bytes(os.path.join(work, "ACE.DAT")) == before, "nothing was written")


def full_screen(screen):
    return (screen[1] == "═" * 55 + "╪" + "═" * 24 and screen[20].startswith("Offset:")
            and screen[24].strip() != "")


def case_too_small(args, work):
    # While the size notice shows, no key reaches the editor (a whole edit typed there writes
    # nothing) except Alt-Q; growing back draws the whole screen and keys act again.
    before = file_bytes(os.path.join(work, "ACE.DAT"))
    pane = start_ace(args, work, "small")
    try:
        load_first_pilot(pane)
        pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "23")
        screen = pane.wait_text("has 80x23.")
        notice = " ".join(screen)
        check("needs 80x24" in notice and "Alt-Q quits" in notice, "the notice", screen)
        for key in ("Enter", "Enter", "4", "1", "Enter", "Right"):
            pane.send(key)
            time.sleep(0.1)
        pane.tmux("resize-window", "-t", "main", "-x", "70", "-y", "20")
        pane.wait_text("has 70x20.")
        pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "25")
        screen = pane.wait_for(full_screen, "the whole screen")
        check(screen[20].startswith("Offset: 001") and screen[22].startswith("ARROWS - move"),
              "the keys typed while too small did nothing", screen)
        check(file_bytes(os.path.join(work, "ACE.DAT")) == before, "a byte was written", screen)
        pane.send("Right")
        pane.wait_text("Offset: 002")
        pane.tmux("resize-window", "-t", "main", "-x", "79", "-y", "25")
        pane.wait_text("has 79x25.")
        pane.quit("Alt-Q at the size notice")
        check(not any("═" in line for line in pane.screen()), "the shell screen is back")
    finally:
        pane.close()
    check(file_bytes(os.path.join(work, "ACE.DAT")) == before, "a byte was written")


REPORT = re.compile(r"^Disk full in module KVQ-ACE  at address [0-9A-F]{4}:[0-9A-F]{4} *$")


def case_disk_full(args, work):
    # A write over the file size limit: the "Disk full" report with status 1, on the screen while
    # its pause runs, each of its rows cleared to the end. A report that waits while the terminal
    # is too small takes no key until it shows again.
    before = file_bytes(os.path.join(work, "ACE.DAT"))
    pane = Pane("full", work, "ulimit -f 1; %s" % shlex.quote(args.ace), record_modes=True)
    try:
        pane.wait_text("Use arrow keys")
        screen = load_first_pilot(pane)
        old, new = type_new_value(pane, screen)
        pid = pane.program_pid(args.ace)
        pane.send("Enter")
        screen = pane.wait_for(lambda s: any(REPORT.match(l) for l in s), "the report")
        where = kernel_wait(pid)
        check("nanosleep" in where, "the report showed only after its pause (%s)" % where, screen)
        row = next(r for r, line in enumerate(screen) if REPORT.match(line))
        check(screen[row + 1].strip() == "" and
              screen[row + 2].rstrip() == "Hit any key to return to system",
              "the report's rows are cleared", screen)
        pane.wait_for(lambda s: "poll" in kernel_wait(pid), "the wait for the key")
        pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "23")
        pane.wait_text("has 80x23.")
        pane.send("x")
        time.sleep(0.3)
        check(running(pid), "a key at the size notice ended the report", pane.screen())
        pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "25")
        pane.wait_for(lambda s: any(REPORT.match(l) for l in s), "the report again")
        pane.send("x")
        status, screen = pane.exit_status()
        check(status == 1, "exit status %d" % status, screen)
        check(screen[0] == "SHELL-SCREEN" and not pane.alternate_screen(),
              "the shell screen is back", screen)
        pane.check_modes_restored("disk full")
    finally:
        pane.close()
    check(file_bytes(os.path.join(work, "ACE.DAT")) == before, "the file changed")


def curses_terminal(work):
    """A terminal description that differs from xterm-256color only in lacking "msgr" (moving the
    cursor is safe while attributes are on), which the frame writer needs: a session on it is
    drawn by ncurses, with the same strings and colors. Returns the variables that select it."""
    source = subprocess.run(["infocmp", "-x", "xterm-256color"], capture_output=True, text=True,
                            check=True, timeout=10).stdout
    source = re.sub(r"^xterm-256color\|", "kvq-no-msgr|", source, count=1, flags=re.M)
    source = re.sub(r"\bmsgr, ", "", source)
    check(not re.search(r"\bmsgr,", source), "msgr left in the description")
    folder = os.path.join(work, "terminfo")
    with open(os.path.join(work, "kvq-no-msgr.src"), "w") as out:
        out.write(source)
    subprocess.run(["tic", "-x", "-o", folder, os.path.join(work, "kvq-no-msgr.src")],
                   check=True, capture_output=True, timeout=10)
    return {"TERMINFO": folder, "TERM": "kvq-no-msgr"}


def case_frames_match_redraw(args, work):
    # The frames after a key send only what changed; the screen they leave must be the one a full
    # redraw (after a resize) shows, in every look the host supports, and the one ncurses draws
    # where a terminal lacks what the frame writer needs (the same strings otherwise).
    looks = [("16 colors, UTF-8", {}), ("8 colors", {"TERM": "xterm"}),
             ("no color", {"NO_COLOR": "1"}), ("not UTF-8", {"LANG": "C", "LC_ALL": "C"}),
             ("vt100", {"TERM": "vt100", "LANG": "C", "LC_ALL": "C"}),
             ("drawn by ncurses", curses_terminal(work))]
    # Moves along the row and over both ends of the record. Each key waits for its answer: the key
    # reader drops keys typed ahead of it.
    keys = ["Right", "Right", "Right"] + ["Left"] * 6 + ["Right"] * 4
    offset = lambda s: re.search(r"Offset: (\d{3})", s[20]).group(1)
    screens = {}
    for index, (name, env) in enumerate(looks):
        pane = start_ace(args, work, "frames-%d" % index, env=env)
        try:
            screen = load_first_pilot(pane)
            for key in keys:
                before = offset(screen)
                pane.send(key)
                screen = pane.wait_for(lambda s: offset(s) != before, "the move after " + key)
            time.sleep(0.2)
            where = lambda: pane.tmux("display-message", "-p", "-t", "main",
                                      "#{cursor_x},#{cursor_y}").strip()
            shown, cursor = visible_cells(pane.screen_with_colors()), where()
            screens[name] = shown
            pane.tmux("resize-window", "-t", "main", "-x", "79", "-y", "25")
            pane.wait_text("has 79x25")
            pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "25")
            pane.wait_for(lambda s: s[20].startswith("Offset:"), "the full screen")
            time.sleep(0.2)
            redrawn = visible_cells(pane.screen_with_colors())
            differ = [(r, c, shown[r][c:c + 1], redrawn[r][c:c + 1]) for r in range(ROWS)
                      for c in range(COLUMNS) if shown[r][c:c + 1] != redrawn[r][c:c + 1]]
            check(not differ, "%s: %d cells differ from a full redraw, first (row, column, "
                  "after the keys, redrawn): %r" % (name, len(differ), differ[:1]))
            check(where() == cursor, "%s: cursor at %s, after a redraw at %s" % (
                name, cursor, where()))
            pane.quit(name)
        finally:
            pane.close()
    writer, curses = screens["16 colors, UTF-8"], screens["drawn by ncurses"]
    # ncurses cannot keep the terminal's own cells of row 25 around the footer.
    own = {(ROWS - 1, c) for c in (0, 1, COLUMNS - 2, COLUMNS - 1)}
    differ = [(r, c, writer[r][c:c + 1], curses[r][c:c + 1]) for r in range(ROWS)
              for c in range(COLUMNS)
              if writer[r][c:c + 1] != curses[r][c:c + 1] and (r, c) not in own]
    check(not differ, "%d cells differ between the frame writer and ncurses, first (row, column, "
          "writer, ncurses): %r" % (len(differ), differ[:1]))


FOOTER = "Byte editors for ACE.DAT"


def case_twenty_four_rows(args, work):
    # At 80x24, as most terminals open, rows 1 to 24 show what they show at 80x25 and the footer
    # row is left out, drawn by the frame writer and by ncurses; an edit works there, and resizing
    # to 25 rows and back draws the screen anew.
    data_file = os.path.join(work, "ACE.DAT")
    original = file_bytes(data_file)
    pane = start_ace(args, work, "rows-25")
    where = lambda p: p.tmux("display-message", "-p", "-t", "main",
                             "#{cursor_x},#{cursor_y}").strip()
    try:
        load_first_pilot(pane)
        time.sleep(0.2)
        full, cursor = visible_cells(pane.screen_with_colors()), where(pane)
        pane.quit("80x25")
    finally:
        pane.close()
    short = ROWS - 1
    for index, (name, env) in enumerate((("frame writer", {}), ("ncurses", curses_terminal(work)))):
        with open(data_file, "wb") as out:
            out.write(original)  # each look starts from the same record
        pane = Pane("rows-24-%d" % index, work, shlex.quote(args.ace), env, rows=short)
        try:
            pane.wait_text("Use arrow keys")
            screen = load_first_pilot(pane)
            time.sleep(0.2)
            lines = pane.tmux("capture-pane", "-p", "-t", "main").rstrip("\n").split("\n")
            check(len(lines) == short, "%s: the pane has %d rows" % (name, len(lines)), screen)
            shown = visible_cells(pane.screen_with_colors())[:short]
            differ = [r for r in range(short) if shown[r] != full[r]]
            check(not differ, "%s: rows %r differ from 80x25" % (name, differ), screen)
            check(where(pane) == cursor, "%s: cursor at %s" % (name, where(pane)), screen)
            old, new = type_new_value(pane, screen)
            pane.send("Enter")
            pane.wait_text("Offset 001 changed from %s to %s" % (old, new))
            pane.send("Escape")
            edited = pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
            pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", str(ROWS))
            screen = pane.wait_for(lambda s: s[ROWS - 1].strip().startswith(FOOTER), "the footer")
            check(screen[:short] == edited[:short], "%s: rows 1 to 24 at 25 rows" % name, screen)
            pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", str(short))
            screen = pane.wait_for(lambda s: s[short - 1] == "═" * COLUMNS and
                                   s[ROWS - 1] == "", "rows 1 to 24 again")
            check(screen[:short] == edited[:short], "%s: rows 1 to 24 again" % name, screen)
            pane.quit(name)
        finally:
            pane.close()
        written = file_bytes(data_file)[ACE_BASE + 1]
        check(written == int(new, 16), "%s: the byte written is %02X" % (name, written))
    # Without an alternate screen the cleared screen stays and the shell goes on at row 1.
    vt100 = {"TERM": "vt100", "LANG": "C", "LC_ALL": "C"}
    pane = Pane("rows-24-vt100", work, shlex.quote(args.ace), vt100, rows=short)
    try:
        pane.wait_text("Use arrow keys")
        load_first_pilot(pane)
        pane.send("M-q")
        status, screen = pane.exit_status()
        check(status == 0 and screen[0].startswith("EXIT=0") and
              not any(line.strip() for line in screen[1:]), "vt100: the cleared screen", screen)
    finally:
        pane.close()
    # A report when the cursor was on row 25 (tzroster fails on its data file right after the
    # footer): the report line, a blank row and the prompt show on rows 22 to 24.
    os.remove(os.path.join(work, "ROSTER.DAT"))
    os.mkdir(os.path.join(work, "ROSTER.DAT"))
    pane = Pane("rows-24-report", work, shlex.quote(args.roster), rows=short)
    try:
        screen = pane.wait_text("Hit any key to return to system")
        check(screen[short - 3].startswith("Path/File access error in module TZROSTER") and
              screen[short - 2].strip() == "" and
              screen[short - 1].startswith("Hit any key to return to system"),
              "the report on rows 22 to 24", screen)
        end_report(pane)
    finally:
        pane.close()


def case_taller_terminal(args, work):
    # On a terminal taller and wider than the frame, the frame is the one an 80x25 terminal shows
    # and nothing else shows around it: the rest stays blank in the terminal's own colors, after
    # a full redraw and after a move.
    pane = start_ace(args, work, "taller")
    log = os.path.join(work, "redraw.log")
    try:
        load_first_pilot(pane)
        time.sleep(0.2)
        exact = visible_cells(pane.screen_with_colors())[:ROWS]
        pane.tmux("pipe-pane", "-o", "-t", "main", "cat > %s" % shlex.quote(log))
        time.sleep(0.2)
        pane.tmux("resize-window", "-t", "main", "-x", "84", "-y", "30")
        pane.wait_for(lambda s: s[20].startswith("Offset:"), "the full screen")
        time.sleep(0.2)
        pane.tmux("pipe-pane", "-t", "main")
        # tmux shows no color of cells that a clear filled, so the clear is checked in the bytes:
        # the colors in force when the screen is cleared must be the terminal's own.
        with open(log, "rb") as sent:
            redraw = sent.read().decode("utf-8", "replace")
        # Nothing past the frame changes: no clear of the screen nor of a row to its end.
        check("\x1b[2J" not in redraw and "\x1b[J" not in redraw and "\x1b[K" not in redraw,
              "the redraw clears past the frame: %r" % redraw[:80])
        # After the move only the grid row of the two cells and the offset line differ.
        for what, changed in (("the full redraw", ()), ("a move", (2, 20))):
            if changed:
                pane.send("Right")
                pane.wait_text("Offset: 002")
            time.sleep(0.3)
            cells = visible_cells(pane.screen_with_colors())
            framed = [row[:COLUMNS] for row in cells[:ROWS]]
            differ = [r for r in range(ROWS) if framed[r] != exact[r] and r not in changed]
            check(not differ, "%s: rows %r differ from the 80x25 screen" % (what, differ))
            # Rows 26 and 27 hold the inspector once a key has updated it; nothing else shows.
            inspector = (ROWS, ROWS + 1) if changed else ()
            around = [(r, c, cell) for r, row in enumerate(cells[:30]) for c, cell in enumerate(row)
                      if (r >= ROWS or c >= COLUMNS) and not (r in inspector and c < COLUMNS)
                      and (cell[0] != " " or cell[2] is not None)]
            check(not around, "%s: cells around the frame show %r" % (what, around[:3]))
        pane.send("M-q")
        status, screen = pane.exit_status()
        check(status == 0, "exit status %d" % status, screen)
    finally:
        pane.close()


def case_inspector(args, work):
    # At 80x30 rows 26 and 27 show the data file and the byte under the cursor, updated at every
    # key; at 80x25 the screen is the same and shows nothing more.
    TALL = ROWS + 5
    size = os.path.getsize(os.path.join(work, "ACE.DAT"))
    pane = start_ace(args, work, "inspector")
    try:
        pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "30")
        pane.send("Down")  # pilot 2 of the list: record base 0x085B
        screen = pane.wait_for(lambda s: len(s) > 26 and "record 2" in s[26], "the picker's row", rows=TALL)
        check(screen[25].startswith("ACE.DAT  %d bytes" % size) and "read-only" not in screen[25],
              "row 26 names the file and its size", screen)
        check(screen[26].startswith("record 2  base 0x085B 2139"), "row 27 names the base", screen)
        pane.send("Enter")
        screen = pane.wait_for(lambda s: s[25].endswith("  at 0x085C 2140 = 0x085B + offset 001"),
                               "offset 1", rows=TALL)
        value = file_bytes(os.path.join(work, "ACE.DAT"))[0x085C]
        check(screen[26].startswith("u8 %3u  " % value), "the byte's value on row 27", screen)
        pane.send("Right")
        tall = pane.wait_for(lambda s: s[25].endswith("at 0x085D 2141 = 0x085B + offset 002"),
                             "offset 2", rows=TALL)[:ROWS]
        for key in ("Enter", "4", "1", "Enter", "Escape", "Left"):
            pane.send(key)
            time.sleep(0.1)
        screen = pane.wait_for(lambda s: s[25].endswith("at 0x085D 2141 = 0x085B + offset 002"),
                               "back on offset 2", rows=TALL)
        check(screen[26].startswith("u8  65  s8  +65  bin 01000001  'A'"), "the edited byte on row 27",
              screen)
        check(file_bytes(os.path.join(work, "ACE.DAT"))[0x085D] == 0x41, "the edit is in the file")
        pane.quit("80x30")
    finally:
        pane.close()
    pane = start_ace(args, work, "inspector-25")
    try:
        for key in ("Down", "Enter", "Right"):
            pane.send(key)
            time.sleep(0.1)
        screen = pane.wait_for(lambda s: s[20].startswith("Offset: 002"), "offset 2")
        check(len(pane.tmux("capture-pane", "-p", "-t", "main").rstrip("\n").split("\n")) == ROWS,
              "the pane has 25 rows", screen)
        # The edit made at 80x30 shows in the grid; every other cell is as it was there.
        grid = [r for r in range(ROWS) if screen[r] != tall[r]]
        check(grid == [2] and grid_cell(screen, 2) == "41" and
              screen[2].replace(" 41 ", " %s " % grid_cell(tall, 2), 1) == tall[2],
              "at 80x25 the screen is the one rows 1 to 25 showed at 80x30", screen)
        pane.quit("80x25")
    finally:
        pane.close()
    # A data file that cannot be written is named read-only before the first edit.
    folder = os.path.join(work, "readonly")
    os.mkdir(folder)
    mounted = False
    if os.geteuid() == 0:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder],
                                 capture_output=True).returncode == 0
        if not mounted:
            print("inspector: no tmpfs mount here; read-only part skipped")
            return
    try:
        for name in ("ACE.DAT", "KVQ_ACE.DAT"):
            shutil.copy(os.path.join(work, name), folder)
        if mounted:
            subprocess.run(["mount", "-o", "remount,ro", folder], check=True, capture_output=True)
        else:
            os.chmod(os.path.join(folder, "ACE.DAT"), 0o444)
        # The pane keeps its own files in work; the program runs in the read-only folder.
        pane = Pane("inspector-ro", work, "cd readonly && %s" % shlex.quote(args.ace))
        pane.wait_text("Use arrow keys")
        try:
            pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "30")
            pane.send("Down")
            screen = pane.wait_for(lambda s: len(s) > 26 and "record 2" in s[26], "the picker's row", rows=TALL)
            check(screen[25].endswith("  read-only"), "row 26 says read-only", screen)
            pane.quit("read-only")
        finally:
            pane.close()
    finally:
        if mounted:
            subprocess.run(["umount", folder], capture_output=True)


def end_report(pane):
    """Waits out the report's pause (a key pressed during it is dropped), presses a key and checks
    that the program ends with status 1."""
    time.sleep(0.8)
    pane.send("x")
    status, screen = pane.exit_status()
    check(status == 1, "exit status %d" % status, screen)


def case_created_file_named(args, work):
    # A run where ACE.DAT was missing creates it empty and names it on standard error at Alt-Q.
    os.remove(os.path.join(work, "ACE.DAT"))
    pane = start_ace(args, work, "created", extra=" 2> stderr.txt")
    try:
        pane.send("Enter")
        # The picker's first row gives way to the loaded (empty) record's name.
        pane.wait_for(lambda s: not s[0].startswith(" Use arrow keys"), "the loaded pilot")
        pane.quit("created")
    finally:
        pane.close()
    with open(os.path.join(work, "stderr.txt")) as f:
        err = f.read()
    check(err == "kvq-ace: created ACE.DAT in %s; it was not there\n" % os.path.realpath(work),
          "stderr names the created file: %r" % err)
    check(os.path.getsize(os.path.join(work, "ACE.DAT")) == 0, "ACE.DAT was created empty")


def case_deleted_folder_named(args, work):
    # The folder is removed while the editor runs: the refused write's note names the folder as it
    # was named at the start.
    game = os.path.join(work, "game")
    os.mkdir(game)
    for name in os.listdir(work):
        if name != "game":
            shutil.move(os.path.join(work, name), game)
    pane = Pane("deleted", work, "cd game && %s 2> ../stderr.txt" % shlex.quote(args.ace))
    try:
        pane.wait_text("Use arrow keys")
        screen = load_first_pilot(pane)
        shutil.rmtree(game)
        type_new_value(pane, screen)
        pane.send("Enter")
        pane.wait_text("Hit any key to return to system")
        end_report(pane)
    finally:
        pane.close()
    with open(os.path.join(work, "stderr.txt")) as f:
        lines = f.read().split("\n")
    check(len(lines) == 3 and lines[1] == "kvq-ace: ACE.DAT: Path/File access error "
          "(it is gone since it was read) in " + os.path.realpath(game),
          "the note names the folder: %r" % lines)


def case_content_replaced(args, work):
    # Another file copied over ACE.DAT (same inode, other bytes) after the load: the write is
    # refused, row 22 says so, the record is drawn as the disk holds it now and value entry ends;
    # an edit of what is shown then lands. Afterwards two editors on one record: the second's edit
    # is refused once the first changed a byte of it; editors on different records both write.
    path = os.path.join(work, "ACE.DAT")
    original = file_bytes(path)
    other = bytearray(original)
    base = 0x0516  # pilot 1
    other[base + 1] = (original[base + 1] + 0x55) % 256
    other_path = os.path.join(work, "other-file")
    with open(other_path, "wb") as out:
        out.write(other)
    inode = os.stat(path).st_ino
    pane = start_ace(args, work, "replaced", extra=" 2> stderr.txt")
    try:
        screen = load_first_pilot(pane)
        shown = grid_cell(screen, 1)
        check(shown == "%02X" % original[base + 1], "offset 1 shows the file's byte", screen)
        subprocess.run(["cp", other_path, path], check=True, timeout=10)
        check(os.stat(path).st_ino == inode, "cp kept the inode")
        for key in ("Enter", "4", "2", "Enter"):
            pane.send(key)
            time.sleep(0.1)
        refusal = "Not written: ACE.DAT changed on disk since the record was read"
        screen = pane.wait_text(refusal)
        check(not any("changed from" in line for line in screen), "no change message", screen)
        check(file_bytes(path) == bytes(other), "the copied content was written into")
        check(grid_cell(screen, 1) == "%02X" % other[base + 1], "the grid shows the disk", screen)
        check("ALT-Q - exit" in screen[22], "value entry ended", screen)
        # What is shown now can be edited.
        for key in ("Enter", "4", "2", "Enter"):
            pane.send(key)
            time.sleep(0.1)
        pane.wait_text("Offset 001 changed from %02X to 42" % other[base + 1])
        check(file_bytes(path)[base + 1] == 0x42, "the edit of the shown record landed")
        pane.send("Escape")
        pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
        pane.quit("content replaced")
    finally:
        pane.close()

    def edit(pane, offset):
        old = grid_cell(pane.screen(), offset)
        new = "3F" if old != "3F" else "40"
        for key in ("Enter", new[0], new[1], "Enter"):
            pane.send(key)
            time.sleep(0.1)
        return old, new

    # Two editors on one record: the first's edit lands, the second's is refused and shows it.
    first = start_ace(args, work, "replaced-a")
    second = start_ace(args, work, "replaced-b")
    try:
        for pane in (first, second):
            load_first_pilot(pane)
        second.send("Right")
        second.wait_text("Offset: 002")
        old, new = edit(first, 1)
        first.wait_text("Offset 001 changed from %s to %s" % (old, new))
        before = file_bytes(path)
        edit(second, 2)
        screen = second.wait_text(refusal)
        check(file_bytes(path) == before, "the second editor wrote into the changed record")
        check(grid_cell(screen, 1) == new, "the second editor shows the first's byte", screen)
        check("ALT-Q - exit" in screen[22], "the refusal ended value entry", screen)
        first.send("Escape")
        first.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
        for pane in (first, second):
            pane.quit("two editors on one record")
    finally:
        first.close()
        second.close()
    # Two editors on different records: both writes land.
    first = start_ace(args, work, "replaced-c")
    second = start_ace(args, work, "replaced-d")
    try:
        load_first_pilot(first)
        second.wait_text("Use arrow keys")
        second.send("Down")
        time.sleep(0.1)
        second.send("Enter")
        second.wait_text("Offset: 001")
        for pane, record in ((first, base), (second, 0x085B)):
            old, new = edit(pane, 1)
            pane.wait_text("Offset 001 changed from %s to %s" % (old, new))
            check(file_bytes(path)[record + 1] == int(new, 16), "editor on 0x%04X wrote" % record)
            pane.send("Escape")
            pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
        for pane in (first, second):
            pane.quit("two editors on two records")
    finally:
        first.close()
        second.close()


ACE_BASE = 0x0516  # pilot 1


def edit_cell(pane, offset, new):
    """In value entry on offset: types new and Enter; waits for the change message."""
    old = grid_cell(pane.screen(), offset)
    for key in (new[0], new[1], "Enter"):
        pane.send(key)
        time.sleep(0.05)
    return pane.wait_text("Offset %03d changed from %s to %s" % (offset, old, new)), old


def edit_and_leave(pane, values):
    """From the grid: value entry, each value on the next offset, Esc. Returns the old values."""
    first = int(re.search(r"Offset: (\d{3})", pane.screen()[20]).group(1))
    pane.send("Enter")
    pane.wait_text("Change from")
    olds = []
    for offset, new in enumerate(values, start=first):
        olds.append(edit_cell(pane, offset, new)[1])
    pane.send("Escape")
    pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
    return olds


def run_cli(args, work, *arguments, env=None):
    variables = dict(os.environ)
    variables["XDG_STATE_HOME"] = os.path.join(work, "state")
    variables.update(env or {})
    return subprocess.run([args.ace] + list(arguments), cwd=work, capture_output=True, text=True,
                          timeout=10, stdin=subprocess.DEVNULL, env=variables)


def case_undo_in_grid(args, work):
    # U takes back this run's changes newest first, shows the old value in the grid and on row 22;
    # with nothing left it says so; over a byte another process changed it writes nothing.
    path = os.path.join(work, "ACE.DAT")
    original = file_bytes(path)
    pane = start_ace(args, work, "undo")
    try:
        load_first_pilot(pane)
        olds = edit_and_leave(pane, ["3F", "40"])
        for offset, new in ((2, "40"), (1, "3F")):
            pane.send("U" if offset == 2 else "u")
            screen = pane.wait_text("Offset %03d changed back from %s to %s" % (
                offset, new, olds[offset - 1]))
            check(screen[21].rstrip() == "Offset %03d changed back from %s to %s" % (
                offset, new, olds[offset - 1]), "row 22 holds only the message", screen)
            check(grid_cell(screen, offset) == olds[offset - 1], "the grid shows the old value",
                  screen)
            check("Offset: %03d" % offset in screen[20], "the cursor is on the restored byte",
                  screen)
        check(file_bytes(path) == original, "the file is back as it was")
        pane.send("U")
        screen = pane.wait_for(lambda s: s[21].rstrip() == "Nothing to undo", "Nothing to undo")
        check(file_bytes(path) == original, "Nothing to undo wrote")
        # Another process changes the byte the last change wrote: U writes nothing and shows the
        # record as the disk holds it now.
        edit_and_leave(pane, ["3F"])
        with open(path, "r+b") as f:
            f.seek(ACE_BASE + 1)
            f.write(b"\x77")
        pane.send("U")
        screen = pane.wait_text("Not written: ACE.DAT changed on disk since the record was read")
        check(file_bytes(path)[ACE_BASE + 1] == 0x77, "U wrote over the other process's byte")
        check(grid_cell(screen, 1) == "77", "the grid shows the other process's byte", screen)
        pane.quit("undo in the grid")
    finally:
        pane.close()


def case_history_and_undo(args, work):
    # Two runs, then --history, --undo, --undo=N, and --undo over a byte changed since.
    path = os.path.join(work, "ACE.DAT")
    original = file_bytes(path)
    for run, values in enumerate((["3F", "40"], ["41"])):
        pane = start_ace(args, work, "history-%d" % run)
        try:
            load_first_pilot(pane)
            if run == 1:
                pane.send("Right")
                pane.wait_text("Offset: 002")
                pane.send("Right")
                pane.wait_text("Offset: 003")
                pane.send("Enter")
                pane.wait_text("Change from")
                edit_cell(pane, 3, "41")
                pane.send("Escape")
                pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
            else:
                edit_and_leave(pane, values)
            pane.quit("run %d" % run)
        finally:
            pane.close()
    result = run_cli(args, work, "--history")
    lines = result.stdout.splitlines()
    check(result.returncode == 0 and len(lines) == 3, "--history: %r" % (result,))
    pattern = re.compile(r'^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  change  Pilot B1 "[^"]*"  '
                         r'offset 00(\d)  0x(05[0-9A-F]{2}) (\d+)  ([0-9A-F]{2}) -> ([0-9A-F]{2})$')
    for line, (offset, new) in zip(lines, ((1, "3F"), (2, "40"), (3, "41"))):
        match = pattern.match(line)
        check(match and int(match.group(1)) == offset and match.group(5) == new and
              int(match.group(2), 16) == int(match.group(3)) == ACE_BASE + offset and
              int(match.group(4), 16) == original[ACE_BASE + offset], "history line %r" % line)
    result = run_cli(args, work, "--undo")
    check(result.returncode == 0 and "offset 003" in result.stdout and
          result.stdout.rstrip().endswith("(undone)"), "--undo: %r" % (result,))
    check(file_bytes(path)[ACE_BASE + 3] == original[ACE_BASE + 3], "--undo took it back")
    result = run_cli(args, work, "--undo=5")
    undone = result.stdout.splitlines()
    check(result.returncode == 0 and len(undone) == 2 and "offset 002" in undone[0] and
          "offset 001" in undone[1], "--undo=5 takes the two left, newest first: %r" % (result,))
    check(file_bytes(path) == original, "the file is back as it was")
    result = run_cli(args, work, "--undo")
    check(result.returncode == 1 and "nothing to undo" in result.stderr, "nothing left: %r" % (
        result,))
    lines = run_cli(args, work, "--history").stdout.splitlines()
    check(len(lines) == 6 and all(l.endswith("(undone)") for l in lines[:3]) and
          all("  undo  " in l for l in lines[3:]), "history after the undos: %r" % lines)
    # A change, then another program writes its byte: --undo refuses and writes nothing.
    pane = start_ace(args, work, "history-last")
    try:
        load_first_pilot(pane)
        edit_and_leave(pane, ["3F"])
        pane.quit("last run")
    finally:
        pane.close()
    with open(path, "r+b") as f:
        f.seek(ACE_BASE + 1)
        f.write(b"\x77")
    before = file_bytes(path)
    result = run_cli(args, work, "--undo")
    check(result.returncode == 1 and result.stdout == "" and
          "(byte 0x0517 (1303), offset 001) is not taken back: it holds 77, not 3F"
          in result.stderr, 
          "--undo over a changed byte: %r" % (result,))
    check(file_bytes(path) == before, "--undo wrote over a changed byte")
    # No journal yet: history says so, status 0; a journal folder that cannot be read: it says
    # why, status 1.
    result = run_cli(args, work, "--history", env={"XDG_STATE_HOME": os.path.join(work, "none")})
    check(result.returncode == 0 and result.stdout.startswith("No changes of "),
          "history without a journal: %r" % (result,))
    check(not os.path.exists(os.path.join(work, "none")), "--history made the journal folder")
    with open(os.path.join(work, "not-a-folder"), "w") as out:
        out.write("x")
    result = run_cli(args, work, "--history",
                     env={"XDG_STATE_HOME": os.path.join(work, "not-a-folder")})
    check(result.returncode == 1 and "cannot read the change journal" in result.stderr,
          "history with a file in the folder's place: %r" % (result,))


def case_journal_unwritable(args, work):
    # The journal cannot be written (its folder's place holds a file): the edit happens, row 22
    # says undo is not available within 80 columns, stderr names the reason at exit; U and
    # --undo have nothing to take back.
    path = os.path.join(work, "ACE.DAT")
    original = file_bytes(path)
    blocker = os.path.join(work, "blocker")
    with open(blocker, "w") as out:
        out.write("x")
    pane = start_ace(args, work, "unwritable", env={"XDG_STATE_HOME": blocker},
                     extra=" 2> stderr.txt")
    try:
        screen = load_first_pilot(pane)
        old, new = type_new_value(pane, screen)
        pane.send("Enter")
        screen = pane.wait_text("Offset 001 changed from %s to %s; no undo: " % (old, new))
        check(len(screen[21].rstrip()) <= 80 and "Not a directory" in screen[21],
              "row 22 says why", screen)
        pane.send("Escape")
        pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
        pane.send("U")
        pane.wait_for(lambda s: s[21].rstrip() == "Nothing to undo", "Nothing to undo")
        pane.quit("journal unwritable")
    finally:
        pane.close()
    check(file_bytes(path)[ACE_BASE + 1] == int(new, 16), "the edit happened")
    with open(os.path.join(work, "stderr.txt")) as f:
        err = f.read()
    check("the change journal could not be written (" + blocker + "/kvq-editors" in err and
          "Not a directory" in err, "stderr names the reason: %r" % err)
    result = run_cli(args, work, "--undo", env={"XDG_STATE_HOME": blocker})
    check(result.returncode == 1, "--undo without a journal: %r" % (result,))
    check(file_bytes(path)[ACE_BASE + 1] == int(new, 16), "--undo wrote")


def case_read_only(args, work):
    # -R: the missing data file is not created, each load, Enter and U say so and write nothing,
    # no journal; row 26 never says that anything creates the file.
    TALL = ROWS + 2
    notice = "Read-only (-R): nothing is written"
    os.remove(os.path.join(work, "ACE.DAT"))
    pane = start_ace(args, work, "read-only", extra=" -R")
    try:
        pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", str(TALL))
        pane.send("Down")  # pilot 2 of the list: record base 0x085B
        screen = pane.wait_for(lambda s: len(s) > 26 and "record 2" in s[26], "the picker's row",
                               rows=TALL)
        check(screen[25] == "ACE.DAT  not found; -R creates nothing", "row 26 in the list", screen)
        pane.send("Enter")
        screen = pane.wait_for(lambda s: "Use arrow keys" not in s[0] and grid_cell(s, 1) == "00",
                               "the loaded pilot", rows=TALL)
        check(screen[21].rstrip() == notice, "the load says -R on row 22", screen)
        check(screen[25].startswith("ACE.DAT  not found; -R creates nothing  at 0x085C"),
              "row 26 under -R", screen)
        for key in ("Enter", "U"):
            pane.send(key)
            screen = pane.wait_text(notice)
            check("Change from" not in screen[22], "no value entry", screen)
            # Loading another pilot says it again.
            for move in ("L", "Down", "Enter"):
                pane.send(move)
                time.sleep(0.2)
            screen = pane.wait_for(lambda s: s[21].rstrip() == notice and
                                   "Use arrow keys" not in s[0] and s[22].startswith("ARROWS"),
                                   "the load says -R again", rows=TALL)
            check("creates it" not in screen[25], "row 26 after a load under -R", screen)
        time.sleep(0.2)
        pane.quit("read-only")
    finally:
        pane.close()
    check(not os.path.exists(os.path.join(work, "ACE.DAT")), "-R created ACE.DAT")
    check(not os.path.exists(os.path.join(work, "state")), "-R touched the journal")
    # tzroster -R on an existing file: the bytes stay as they were.
    path = os.path.join(work, "ROSTER.DAT")
    before = file_bytes(path)
    pane = Pane("read-only-roster", work, "%s --read-only" % shlex.quote(args.roster))
    try:
        pane.wait_text("Use arrow keys")
        pane.send("Enter")
        pane.wait_for(lambda s: "Use arrow keys" not in s[0], "the loaded entry")
        pane.send("Right")
        pane.wait_text("Offset: 001")
        pane.send("Enter")
        pane.wait_text("Read-only (-R): nothing is written")
        pane.quit("roster read-only")
    finally:
        pane.close()
    check(file_bytes(path) == before, "tzroster -R changed ROSTER.DAT")


def case_load_notices(args, work):
    # A data file created empty is named on row 22 at its first load only; a file that can be
    # read but not written is named at each load (a read-only mount; skipped where none can be
    # made).
    for program, name in ((args.ace, "ACE.DAT"), (args.roster, "ROSTER.DAT")):
        os.remove(os.path.join(work, name))
        pane = Pane("created-" + name, work, shlex.quote(program))
        try:
            pane.wait_text("Use arrow keys")
            pane.send("Enter")
            notice = "%s was not in this folder: created it empty" % name
            screen = pane.wait_text(notice)
            check(screen[21].rstrip() == notice, "row 22 holds the notice", screen)
            pane.send("L")
            pane.wait_text("Use arrow keys")
            pane.send("Down")
            time.sleep(0.1)
            pane.send("Enter")
            screen = pane.wait_for(lambda s: "Use arrow keys" not in s[0], "the second load")
            time.sleep(0.2)
            check(pane.screen()[21].strip() == "", "the notice came again", pane.screen())
            pane.quit("created " + name)
        finally:
            pane.close()
    folder = os.path.join(work, "readonly")
    os.mkdir(folder)
    if os.geteuid() != 0 or subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder],
            capture_output=True).returncode != 0:
        print("load notices: no tmpfs mount here; read-only part skipped")
        return
    try:
        subprocess.run([args.demo, folder], check=True, capture_output=True, timeout=10)
        subprocess.run(["mount", "-o", "remount,ro", folder], check=True, capture_output=True)
        for program, name in ((args.ace, "ACE.DAT"), (args.roster, "ROSTER.DAT")):
            pane = Pane("ro-" + name, work, "cd readonly && %s" % shlex.quote(program))
            try:
                pane.wait_text("Use arrow keys")
                pane.send("Enter")
                notice = "%s is read-only here (Read-only file system): an edit ends the program" \
                    % name
                screen = pane.wait_text(notice)
                check(len(screen[21].rstrip()) <= 80, "within 80 columns", screen)
                pane.quit("read-only " + name)
            finally:
                pane.close()
    finally:
        subprocess.run(["umount", folder], capture_output=True)


def case_stop_and_continue(args, work):
    # SIGTSTP is ignored (raw mode delivers Ctrl-Z as a key); after SIGSTOP and SIGCONT the whole
    # screen is drawn again, whatever the terminal showed in between.
    pane = start_ace(args, work, "stop")
    offset = lambda s: s[20][:11]
    try:
        screen = load_first_pilot(pane)
        for _ in range(3):
            before = offset(screen)
            pane.send("Right")
            screen = pane.wait_for(lambda s: offset(s) != before, "the move")
        time.sleep(0.2)
        shown = visible_cells(pane.screen_with_colors())
        pid = pane.program_pid(args.ace)
        os.kill(pid, signal.SIGTSTP)
        time.sleep(0.3)
        check(visible_cells(pane.screen_with_colors()) == shown, "SIGTSTP changed the screen",
              pane.screen())
        os.kill(pid, signal.SIGSTOP)
        with open(pane.tty(), "w") as out:
            out.write("\x1b[H\x1b[2Jwritten while stopped")
        pane.wait_text("written while stopped")
        os.kill(pid, signal.SIGCONT)
        pane.wait_for(lambda s: "ALT-Q - exit" in s[22] and "written" not in s[0], "the redraw")
        time.sleep(0.3)
        again = visible_cells(pane.screen_with_colors())
        differ = [r for r in range(ROWS) if shown[r:r + 1] != again[r:r + 1]]
        check(not differ, "rows %r differ after the continue" % differ, pane.screen())
        before = offset(pane.screen())
        pane.send("Right")
        pane.wait_for(lambda s: offset(s) != before, "a move after the continue")
        pane.quit("stop and continue")
    finally:
        pane.close()


def case_not_a_terminal(args, work):
    result = subprocess.run([args.ace], cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=10)
    check(result.returncode == 2, "exit status %d" % result.returncode)
    lines = result.stderr.strip().split("\n")
    check(len(lines) == 1 and "interactive terminal of at least 80x24" in lines[0],
          "stderr: %r" % result.stderr)


def case_no_color(args, work):
    pane = start_ace(args, work, "nocolor", env={"NO_COLOR": "1"})
    try:
        screen = load_first_pilot(pane)
        styled = cell_styles(pane.screen_with_colors())
        colored = [c for row in styled for c in row if c[1] is not None or c[2] is not None]
        check(not colored, "no colors with NO_COLOR: %r" % colored[:3], screen)
        row = styled[2]
        check(row[4][3] and row[5][3], "the highlighted cell is in reverse video", screen)
        check(not row[1][3] and not row[7][3], "other cells are not reversed", screen)
        pane.quit("no color")
    finally:
        pane.close()


def case_report_on_screen(args, work):
    # A data file that cannot be read: the record load fails with the report on the screen.
    os.remove(os.path.join(work, "ACE.DAT"))
    os.mkdir(os.path.join(work, "ACE.DAT"))
    pane = start_ace(args, work, "report", extra=" 2> stderr.txt")
    try:
        pane.send("Enter")
        screen = pane.wait_text("Hit any key to return to system")
        report = [l for l in screen if "in module KVQ-ACE  at address" in l]
        check(len(report) == 1, "the report line is on the screen", screen)
        end_report(pane)
    finally:
        pane.close()
    with open(os.path.join(work, "stderr.txt")) as f:
        err = f.read()
    lines = err.split("\n")
    check(len(lines) == 3 and lines[2] == "" and lines[0] in report[0],
          "stderr repeats the report once, then names the file: %r" % err)
    check(lines[1] == "kvq-ace: ACE.DAT: Path/File access error (not a regular file) in " + work,
          "the line that names the file: %r" % err)


def case_report_before_screen(args, work):
    os.remove(os.path.join(work, "KVQ_ACE.DAT"))
    pane = Pane("early", work, shlex.quote(args.ace), record_modes=True)
    try:
        screen = pane.wait_text("Hit any key to return to system")
        check(any(l.startswith("File not found in module KVQ-ACE  at address") for l in screen),
              "the plain report", screen)
        end_report(pane)
        pane.check_modes_restored("the report before the screen")
    finally:
        pane.close()


def settle(pane, pid, bound=30.0):
    """Waits until the program has used no processor time for 0.3 s (it took in what came)."""
    deadline = time.monotonic() + bound
    before = cpu_ticks(pid)
    while True:
        time.sleep(0.3)
        now = cpu_ticks(pid)
        if now == before:
            return
        check(time.monotonic() < deadline, "still busy %.0f s later" % bound, pane.screen())
        before = now


def paste_whole(pane, path):
    pane.tmux("load-buffer", "-b", "paste", path)
    pane.tmux("paste-buffer", "-b", "paste", "-t", "main")


def paste_bracketed(pane, path):
    pane.tmux("load-buffer", "-b", "paste", path)
    pane.tmux("paste-buffer", "-p", "-b", "paste", "-t", "main")


def paste_in_pieces(pane, path):
    # 3 KB pieces, one every 10 ms: each piece is its own write to the terminal.
    with open(path, "rb") as f:
        data = f.read()[:60000]
    piece = os.path.join(os.path.dirname(path), "piece.txt")
    for at in range(0, len(data), 3000):
        with open(piece, "wb") as out:
            out.write(data[at:at + 3000])
        pane.tmux("load-buffer", "-b", "piece", piece)
        pane.tmux("paste-buffer", "-b", "piece", "-t", "main")
        time.sleep(0.01)


def keys_in_one_command(pane, path):
    # Separate keys, written by one tmux command as fast as it can: no person types that fast.
    pane.tmux("send-keys", "-t", "main", "4", ";", "send-keys", "-t", "main", "1", ";",
              "send-keys", "-t", "main", "Enter", ";", "send-keys", "-t", "main", "4", ";",
              "send-keys", "-t", "main", "2", ";", "send-keys", "-t", "main", "Enter")


def case_paste(args, work):
    # Pasted text never reaches the data file, however it arrives; keys typed one by one after it
    # act. A bracketed paste of one key is dropped too (tmux brackets it only when asked to).
    text = os.path.join(work, "paste.txt")
    with open(text, "wb") as out:
        out.write(b"41\n" * 100000)  # 300 KB; tmux turns each line end into CR
    one = os.path.join(work, "one.txt")
    with open(one, "wb") as out:
        out.write(b"4")
    ways = [("300 KB whole", paste_whole, text), ("300 KB bracketed", paste_bracketed, text),
            ("one key bracketed", paste_bracketed, one), ("60 KB in 3 KB pieces", paste_in_pieces, text),
            ("keys in one tmux command", keys_in_one_command, text)]
    for index, (name, paste, path) in enumerate(ways):
        data = os.path.join(work, "ACE.DAT")
        before = file_bytes(data)
        pane = start_ace(args, work, "paste-%d" % index)
        try:
            screen = load_first_pilot(pane)
            old = grid_cell(screen, 1)
            pane.send("Enter")
            pane.wait_text("Change from %s to .." % old)
            paste(pane, path)
            settle(pane, pane.program_pid(args.ace))
            after = file_bytes(data)
            changed = sum(1 for a, b in zip(before, after) if a != b)
            check(changed == 0, "%s: the paste changed %d bytes of ACE.DAT" % (name, changed),
                  pane.screen())
            pane.wait_text("Change from %s to .." % old)  # the prompt is still empty
            pane.wait_text(DROP_NOTICE)
            # Keys typed one by one act: Esc leaves value entry, then a new value is written.
            pane.send("Escape")
            screen = pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")
            old, new = type_new_value(pane, screen)
            pane.send("Enter")
            pane.wait_text("Offset 001 changed from %s to %s" % (old, new))
            leave_value_entry(pane)
            pane.quit(name)
        finally:
            pane.close()
        changed = [i for i, (a, b) in enumerate(zip(before, file_bytes(data))) if a != b]
        check(len(changed) == 1, "%s: %d bytes changed in all, not the one typed" % (
            name, len(changed)))


DROP_NOTICE = "Keys that came faster than typing were dropped: type them again"


def leave_value_entry(pane):
    pane.send("Escape")
    pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "value entry to end")


def send_split_ctrl_left(pane):
    """Ctrl-Left cut after its parameters, its final byte 60 ms later."""
    pane.tmux("send-keys", "-t", "main", "-H", "1b", "5b", "31", "3b", "35")
    time.sleep(0.06)
    pane.send("D")


def case_split_sequence(args, work):
    # The late end of a sequence is no key: not a digit in value entry, not a letter in the
    # picker, however late it comes within two seconds. A lone Esc still ends value entry at once.
    data = os.path.join(work, "ACE.DAT")
    before = file_bytes(data)
    pane = start_ace(args, work, "split")
    try:
        old = open_entry_with(pane, load_first_pilot(pane), "3")
        send_split_ctrl_left(pane)
        time.sleep(0.3)
        screen = pane.screen()
        check("Change from %s to 3." % old in "\n".join(screen), "value entry: the late D typed",
              screen)
        pane.send("Enter")  # one digit: nothing is written, the cursor moves on
        pane.wait_text("Offset: 002")
        check(file_bytes(data) == before, "value entry: a byte was written", pane.screen())
        # Up cut after Esc [, its final A 1.1 s later: still one digit typed.
        old = grid_cell(pane.screen(), 2)
        pane.send("A")
        pane.wait_text("Change from %s to A." % old)
        pane.tmux("send-keys", "-t", "main", "-H", "1b", "5b")
        time.sleep(1.1)
        pane.send("A")
        time.sleep(0.3)
        screen = pane.screen()
        check("Change from %s to A." % old in "\n".join(screen), "value entry: the late A typed",
              screen)
        pane.send("Enter")
        pane.wait_text("Offset: 003")
        check(file_bytes(data) == before, "value entry: a byte was written", pane.screen())
        pane.send("Escape")
        pane.wait_for(lambda s: "ALT-Q - exit" in s[22], "Esc to end value entry", timeout=1.0)
        # In the picker the late D would jump to another pilot.
        pane.tmux("resize-window", "-t", "main", "-x", "80", "-y", "30")
        pane.send("l")
        pane.wait_for(lambda s: s[26].startswith("record 1 "), "the picker on pilot 1", rows=30)
        send_split_ctrl_left(pane)
        time.sleep(0.3)
        screen = pane.screen(30)
        check(screen[26].startswith("record 1 "), "picker: the late D moved the selection", screen)
        pane.send("Down")
        pane.wait_for(lambda s: s[26].startswith("record 2 "), "a move after it", rows=30)
        pane.quit("split sequence")
    finally:
        pane.close()


def case_keypad_arrows(args, work):
    # The keypad's 8, 2, 4 and 6, in the keypad mode the program selects, are the arrows in value
    # entry too: they move and type no digit.
    data = os.path.join(work, "ACE.DAT")
    before = file_bytes(data)
    pane = start_ace(args, work, "keypad")
    try:
        load_first_pilot(pane)
        pane.send("Down")
        pane.wait_text("Offset: 017")
        for key, offset in (("KP8", 1), ("KP2", 17), ("KP4", 16), ("KP6", 17)):
            pane.send("Enter")
            pane.wait_text("Change from")
            pane.send(key)
            screen = pane.wait_text("Offset: %03d" % offset)
            check(screen[22][18:20] == "..", "%s typed a digit" % key, screen)
            leave_value_entry(pane)
        check(file_bytes(data) == before, "a keypad key wrote a byte", pane.screen())
        pane.quit("keypad arrows")
    finally:
        pane.close()


def case_continue_modes(args, work):
    # The shell's modes set from outside while the program is stopped: after the continue the
    # program sets its own again, so keys act at once and Enter is CR (an edit is written).
    # Both drawing paths: the frame writer, and ncurses.
    data = os.path.join(work, "ACE.DAT")
    for index, (name, env) in enumerate((("writer", {}), ("ncurses", curses_terminal(work)))):
        before = file_bytes(data)
        pane = start_ace(args, work, "cont-%d" % index, env=env)
        try:
            screen = load_first_pilot(pane)
            pid = pane.program_pid(args.ace)
            os.kill(pid, signal.SIGSTOP)
            subprocess.run(["stty", "-F", pane.tty(), "sane"], check=True, timeout=10)
            with open(pane.tty(), "w") as out:
                out.write("\x1b[H\x1b[2Jwritten while stopped")
            pane.wait_text("written while stopped")
            os.kill(pid, signal.SIGCONT)
            pane.wait_for(lambda s: full_screen(s) and "written" not in s[0], "the redraw")
            old, new = type_new_value(pane, screen)
            pane.send("Enter")
            pane.wait_text("Offset 001 changed from %s to %s" % (old, new), timeout=2.0)
            leave_value_entry(pane)
            pane.quit("%s: continue with the shell's modes" % name)
        finally:
            pane.close()
        after = file_bytes(data)
        check(sum(1 for a, b in zip(before, after) if a != b) == 1, "%s: one byte written" % name)
    # Under a shell with job control: stopped, continued in the background (it must not draw over
    # the shell), then brought to the foreground, where it draws and takes keys.
    pane = Pane("cont-job", work, "PS1='sh$ ' bash --norc --noprofile -i")
    try:
        pane.wait_text("sh$")
        pane.send("-l", shlex.quote(args.ace))
        pane.send("Enter")
        screen = pane.wait_text("Use arrow keys")
        pid = pane.program_pid("bash")
        pid = int(subprocess.run(["pgrep", "-P", str(pid), "-x", "kvq-ace"], capture_output=True,
                                 text=True).stdout.split()[0])
        os.kill(pid, signal.SIGSTOP)
        pane.wait_text("Stopped")
        pane.send("-l", "bg")
        pane.send("Enter")
        pane.wait_text("[1]+")
        time.sleep(0.5)
        screen = pane.screen()
        # The shell's lines stay: a redraw would have wiped them.
        check(any(line.startswith("sh$ bg") for line in screen) and
              any(line.startswith("[1]+ ") and "&" in line for line in screen),
              "continued in the background, it drew over the shell", screen)
        pane.send("-l", "fg")
        pane.send("Enter")
        pane.wait_for(lambda s: full_screen(s) and not any("sh$" in line for line in s),
                      "the redraw in the foreground")
        pane.send("Enter")
        pane.wait_for(lambda s: s[0].startswith(" Demo"), "a key after fg")
        pane.send("M-q")
        pane.wait_text("sh$")
    finally:
        pane.close()


def case_terminal_modes(args, work):
    # Bracketed paste and Esc-prefixed meta are asked for at start and given back on every way
    # out: Alt-Q, an ending signal, an error report.
    ways = [("Alt-Q", lambda pane, pid: pane.send("M-q")),
            ("SIGTERM", lambda pane, pid: os.kill(pid, signal.SIGTERM))]
    for index, (name, leave) in enumerate(ways):
        log = os.path.join(work, "modes-%d.log" % index)
        pane = Pane("modes-%d" % index, work, "sleep 0.5; %s" % shlex.quote(args.ace))
        try:
            pane.tmux("pipe-pane", "-o", "-t", "main", "cat > %s" % shlex.quote(log))
            pane.wait_text("Use arrow keys")
            leave(pane, pane.program_pid(args.ace))
            pane.exit_status()
            time.sleep(0.2)
            pane.tmux("pipe-pane", "-t", "main")
        finally:
            pane.close()
        with open(log, "rb") as f:
            sent = f.read()
        for on, off in ((b"\x1b[?2004h", b"\x1b[?2004l"), (b"\x1b[?1036h", b"\x1b[?1036l")):
            check(on in sent and sent.rfind(off) > sent.rfind(on),
                  "%s: %r set and then reset: %r" % (name, on, sent[-200:]))


def case_alt_q_forms(args, work):
    # Alt-Q as xterm sends it by default in a UTF-8 locale (the UTF-8 of 0x80 + "q"), and as an
    # 8-bit meta key (the byte 0xF1) sends it; capital forms for Alt-Shift-Q.
    for index, codes in enumerate((["c3", "b1"], ["c3", "91"], ["f1"], ["d1"])):
        pane = start_ace(args, work, "meta-%d" % index)
        try:
            pane.tmux("send-keys", "-t", "main", "-H", *codes)
            status, screen = pane.exit_status(timeout=2.0)
            check(status == 0, "%s: exit status %d" % (" ".join(codes), status), screen)
        finally:
            pane.close()


def case_refusals_readable(args, work):
    # A data file that is no regular file, or cannot be read, is refused with the report; its
    # line, the blank line and the prompt must each be readable during the report's pause, also
    # when the cursor was on row 25 (tzroster fails while scanning, right after the footer).
    def replace(name, make):
        path = os.path.join(work, name)
        os.remove(path)
        make(path)

    def unreadable(path):
        with open(path, "wb") as f:
            f.write(bytes(8))
        os.chmod(path, 0)

    cases = [
        ("tzroster", "ROSTER.DAT", "a directory", os.mkdir, ()),
        ("tzroster", "ROSTER.DAT", "a FIFO", os.mkfifo, ()),
        ("tzroster", "ROSTER.DAT", "a dangling link", lambda p: os.symlink("gone", p), ()),
        ("tzroster", "ROSTER.DAT", "a device", lambda p: os.symlink("/dev/zero", p), ()),
        ("kvq-ace", "ACE.DAT", "a FIFO", os.mkfifo, ("Enter",)),
    ]
    if os.geteuid() != 0:  # root reads a file whatever its mode
        cases.append(("tzroster", "ROSTER.DAT", "unreadable", unreadable, ()))
    for number, (name, data, what, make, keys) in enumerate(cases):
        label = "%s with %s %s" % (name, data, what)
        folder = os.path.join(work, "case%d" % number)
        os.mkdir(folder)
        subprocess.run([args.demo, folder], check=True, capture_output=True, timeout=10)
        replace(os.path.join(folder, data), make)
        program = args.roster if name == "tzroster" else args.ace
        module = "TZROSTER" if name == "tzroster" else "KVQ-ACE "
        report = re.compile(r"^Path/File access error in module %s at address "
                            r"[0-9A-F]{4}:[0-9A-F]{4} *$" % module)
        pane = Pane("diag-refusal-%d" % number, folder, shlex.quote(program))
        try:
            if keys:
                pane.wait_text("Use arrow keys")
                pane.send(*keys)
            pid = pane.program_pid(program)
            screen = pane.wait_for(lambda s: any(report.match(l) for l in s), label + ": report")
            where = kernel_wait(pid)
            check("nanosleep" in where, "%s: the report showed only after its pause (%s)" %
                  (label, where), screen)
            row = next(r for r, line in enumerate(screen) if report.match(line))
            check(row + 2 < ROWS - 1 and screen[row + 1].strip() == "" and
                  screen[row + 2].rstrip() == "Hit any key to return to system",
                  "%s: the report, a blank row and the prompt" % label, screen)
            check(screen[ROWS - 1].strip().startswith("Byte editors for ACE.DAT"),
                  "%s: the footer stays on row 25" % label, screen)
            pane.wait_for(lambda s: "poll" in kernel_wait(pid), label + ": the wait for the key")
            pane.send("x")
            status, screen = pane.exit_status()
            check(status == 1, "%s: exit status %d" % (label, status), screen)
        finally:
            pane.close()


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--ace", required=True)
    parser.add_argument("--roster", required=True)
    parser.add_argument("--demo", required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kvq-term-")
    try:
        subprocess.run([args.demo, work], check=True, capture_output=True, timeout=10)
        CASES[args.case](args, work)
    except Failure as failure:
        print("FAIL %s: %s" % (args.case, failure))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("PASS %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
