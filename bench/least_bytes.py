#!/usr/bin/python3
"""The least bytes the start screen and a cursor move need, against what kvq-ace sends for them.

Runs kvq-ace in an 80x25 pty, feeds its output to a terminal emulator (pyte, Debian package
python3-pyte), and compares the screens before and after: the blank screen a session starts on
with the first screen, and for each paced arrow key the screen before and after it. The least a
terminal needs for a move, under xterm's escape sequences, is counted as:
  - per row with changes: one cursor position ESC [ r ; c H, then the cells from the first changed
    cell to the last, where a stretch of unchanged cells is skipped with a new cursor position
    whenever that is shorter than rewriting it;
  - one colour change ESC [ fg ; bg m wherever the colour pair differs from the cell before it;
  - every character in its UTF-8 bytes;
  - one cursor position at the end when the visible cursor moved.
The start screen is counted the same way, with what a whole screen can also use: the screen may
first be cleared in one background (a colour change and ESC [ H ESC [ 2 J, 15 bytes), the blank
rest of a row cleared to its end (ESC [ K after its colour), and a blank counts as shown where
its background is, whatever its foreground. The smaller of clearing first or not is the least.
What kvq-ace sends at start-up includes the bytes that enter its modes (alternate screen, keypad).
Usage: least_bytes.py [--kvq-ace PATH] [--make-demo PATH] [--moves N]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import pyte

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402


def snapshot(screen):
    """The cells as they show: a blank that is not reversed shows no foreground."""
    def shown(cell):
        fg = "-" if cell.data == " " and not cell.reverse else cell.fg
        return (cell.data, fg, cell.bg, cell.reverse)
    return [[shown(screen.buffer[r][c]) for c in range(80)] for r in range(25)], \
        (screen.cursor.y, screen.cursor.x)


def cup(row, column):
    return len("\x1b[%d;%dH" % (row + 1, column + 1))


def blank(cell):
    return cell[0] == " " and not cell[3]


def needs_colour(cell, colour):
    """Whether writing cell needs a colour change after colour: a blank only needs its
    background."""
    if colour is None:
        return True
    if blank(cell):
        return colour[1] != cell[2] or colour[2]
    return cell[1:] != colour


def with_colour(row, c, colour):
    """The colour after writing row[c]: a blank keeps the foreground, or takes the one of the
    next character on the row, which then needs no change of its own."""
    cell = row[c]
    if not blank(cell):
        return cell[1:]
    if colour:
        return (colour[0], cell[2], cell[3])
    later = [x[1] for x in row[c + 1:] if not blank(x)]
    return (later[0] if later else "-", cell[2], cell[3])


def row_cost(old, row, r, erase):
    """The least for one row: a cursor position, then the changed cells, a stretch of unchanged
    ones skipped with a cursor position where that is shorter than rewriting it, a colour change
    (8 bytes) wherever the colour differs, each character in its UTF-8 bytes. With erase, the
    blank rest of the row may instead be cleared to its end (a colour change and ESC [ K)."""
    changed = [c for c in range(80) if old[c] != row[c]]
    if not changed:
        return 0
    tail = 80
    if erase:
        while tail > 0 and blank(row[tail - 1]) and row[tail - 1][2] == row[79][2]:
            tail -= 1
    written = [c for c in changed if c < tail]
    total, colour, last = 0, None, None
    for c in written:
        if last is None:
            total += cup(r, c)
        elif c > last + 1:
            gap = range(last + 1, c)
            rewrite, shade = 0, colour
            for g in gap:
                if needs_colour(row[g], shade):
                    rewrite += 8
                    shade = with_colour(row, g, shade)
                rewrite += len(row[g][0].encode())
            if cup(r, c) < rewrite:
                total += cup(r, c)
            else:
                total += rewrite
                colour = shade
        if needs_colour(row[c], colour):
            total += 8
            colour = with_colour(row, c, colour)
        total += len(row[c][0].encode())
        last = c
    if len(written) < len(changed):
        first = min(c for c in changed if c >= tail)
        move = 0 if last == first - 1 else cup(r, first)
        total += move + (8 if needs_colour(row[79], colour) else 0) + 3
    return total


def least(before, after):
    cells_before, cursor_before = before
    cells_after, cursor_after = after
    total = sum(row_cost(cells_before[r], cells_after[r], r, False) for r in range(25))
    if cursor_after != cursor_before:
        total += cup(*cursor_after)
    return total


def least_screen(before, after):
    """The least for a whole screen over before: per row the smaller of writing every changed
    cell and clearing the blank rest of the row to its end; then the cursor."""
    cells_before, _ = before
    cells_after, cursor_after = after
    return sum(min(row_cost(cells_before[r], cells_after[r], r, False),
                   row_cost(cells_before[r], cells_after[r], r, True))
               for r in range(25)) + cup(*cursor_after)


def least_start(after):
    """The least for the start screen from a blank one, without and with a clear first."""
    best = least_screen(([[(" ", "-", "default", False)] * 80] * 25, (0, 0)), after)
    for bg in {cell[2] for row in after[0] for cell in row if blank(cell)}:
        cleared = [[(" ", "-", bg, False)] * 80] * 25, (0, 0)
        best = min(best, 15 + least_screen(cleared, after))
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kvq-ace", default=os.path.join(bench.ROOT, "build", "bin", "kvq-ace"))
    parser.add_argument("--make-demo", default=os.path.join(bench.ROOT, "build", "bin", "make-demo"))
    parser.add_argument("--moves", type=int, default=1000)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="kvq-least-")
    subprocess.run([args.make_demo, folder], check=True, stdout=subprocess.DEVNULL)
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    session = bench.Session([os.path.abspath(args.kvq_ace)], folder)

    def settle(quiet, first):
        start = len(session.seen)
        session.read_burst(quiet, first)
        data = session.seen[start:]
        stream.feed(data)
        return len(data)

    session.seen = b""
    start_sent = settle(bench.QUIET_START, 5.0)
    start_needed = least_start(snapshot(screen))
    session.send(b"\r")
    settle(bench.QUIET_START, 1.0)
    sent = needed = 0
    for i in range(args.moves):
        before = snapshot(screen)
        session.seen = b""
        time.sleep(max(0.0, session.last_send + bench.KEY_GAP - time.monotonic()))
        session.send(bench.RIGHT if (i // 8) % 2 == 0 else bench.LEFT)
        sent += settle(bench.QUIET_KEY, bench.NO_ANSWER)
        needed += least(before, snapshot(screen))
    session.close()
    print("start screen: kvq-ace sent %d bytes, the least it needs %d, ratio %.2f"
          % (start_sent, start_needed, start_sent / start_needed))
    print("moves %d: kvq-ace sent %.1f bytes per move, the least the change needs %.1f, ratio %.2f"
          % (args.moves, sent / args.moves, needed / args.moves, sent / needed))


if __name__ == "__main__":
    main()
