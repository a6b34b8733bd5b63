"""The cells of a tmux capture taken with its escape sequences (capture-pane -e): one parser of
color, reverse video, bold and the line-drawing set, for every test that checks how the screen
looks.

Colors are ANSI numbers 0-15 (256-color numbers as given), or None for the terminal's default.
tmux sends a change of style only where it happens, so the style runs on from one row to the next.
Shift Out and Shift In switch the line-drawing set on and off and take no cell."""

import re
from collections import namedtuple

SGR = re.compile(r"\x1b\[([0-9;]*)m")
SHIFT_OUT, SHIFT_IN = "\x0e", "\x0f"

Style = namedtuple("Style", "fg bg reverse bold")
Cell = namedtuple("Cell", "ch fg bg reverse bold drawing")
PLAIN = Style(None, None, False, False)


def apply_sgr(parameters, style):
    """The style after one SGR sequence with the given parameters ("1;33;44")."""
    fg, bg, reverse, bold = style
    codes = [int(c) if c else 0 for c in parameters.split(";")]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg, bg, reverse, bold = PLAIN
        elif c == 1:
            bold = True
        elif c == 22:
            bold = False
        elif c == 7:
            reverse = True
        elif c == 27:
            reverse = False
        elif 30 <= c <= 37:
            fg = c - 30
        elif 90 <= c <= 97:
            fg = c - 90 + 8
        elif c == 39:
            fg = None
        elif 40 <= c <= 47:
            bg = c - 40
        elif 100 <= c <= 107:
            bg = c - 100 + 8
        elif c == 49:
            bg = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            if c == 38:
                fg = codes[i + 2]
            else:
                bg = codes[i + 2]
            i += 2
        i += 1
    return Style(fg, bg, reverse, bold)


def cells(lines):
    """The rows of a capture, each as a list of Cell."""
    style, drawing = PLAIN, False
    rows = []
    for line in lines:
        row = []
        position = 0
        for match in list(SGR.finditer(line)) + [None]:
            for ch in line[position:match.start() if match else len(line)]:
                if ch in (SHIFT_OUT, SHIFT_IN):
                    drawing = ch == SHIFT_OUT
                    continue
                row.append(Cell(ch, style.fg, style.bg, style.reverse, style.bold, drawing))
            if not match:
                break
            position = match.end()
            style = apply_sgr(match.group(1), style)
        rows.append(row)
    return rows


def cell_styles(lines):
    """The rows of a capture, each as a list of (ch, fg, bg, reverse) per cell."""
    return [[(c.ch, c.fg, c.bg, c.reverse) for c in row] for row in cells(lines)]


def visible_cells(lines):
    """The rows of a capture as they look: a blank that is not reversed shows neither its
    foreground nor bold."""
    def shown(c):
        if c.reverse and c.fg is not None and c.bg is not None:  # reversed colors as they show
            c = c._replace(fg=c.bg, bg=c.fg, reverse=False)
        return c._replace(fg=None, bold=False) if c.ch == " " and not c.reverse else c
    return [[shown(c) for c in row] for row in cells(lines)]
