#!/usr/bin/python3
"""The least bytes a cursor move needs, against what kvq-ace sends for it.

Runs kvq-ace in an 80x25 pty, feeds its output to a terminal emulator (pyte, Debian package
python3-pyte), and for each paced arrow key compares the screen before and after. The least a
terminal needs for that change, under xterm's escape sequences, is counted as:
  - per row with changes: one cursor position ESC [ r ; c H, then the cells from the first changed
    cell to the last, where a stretch of unchanged cells is skipped with a new cursor position
    whenever that is shorter than rewriting it;
  - one colour change ESC [ fg ; bg m wherever the colour pair differs from the cell before it;
  - every character in its UTF-8 bytes;
  - one cursor position at the end when the visible cursor moved.
Usage: least_bytes.py [--kvq-ace PATH] [--make-demo PATH] [--moves N]
"""

import argparse
import os
import subprocess
import sys
import tempfile

import pyte

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402


def snapshot(screen):
    return [[(screen.buffer[r][c].data, screen.buffer[r][c].fg, screen.buffer[r][c].bg,
              screen.buffer[r][c].reverse) for c in range(80)] for r in range(25)], \
        (screen.cursor.y, screen.cursor.x)


def cup(row, column):
    return len("\x1b[%d;%dH" % (row + 1, column + 1))


def least(before, after):
    cells_before, cursor_before = before
    cells_after, cursor_after = after
    total = 0
    for r in range(25):
        changed = [c for c in range(80) if cells_before[r][c] != cells_after[r][c]]
        if not changed:
            continue
        total += cup(r, changed[0])
        colour = None
        last = None
        for c in changed:
            if last is not None and c > last + 1:
                gap = range(last + 1, c)
                rewrite = sum(len(cells_after[r][g][0].encode()) for g in gap) + sum(
                    8 for g in gap if cells_after[r][g][1:] != (colour if colour else None))
                if cup(r, c) < rewrite:
                    total += cup(r, c)
                else:
                    for g in gap:
                        if cells_after[r][g][1:] != colour:
                            total += 8
                            colour = cells_after[r][g][1:]
                        total += len(cells_after[r][g][0].encode())
            if cells_after[r][c][1:] != colour:
                total += 8
                colour = cells_after[r][c][1:]
            total += len(cells_after[r][c][0].encode())
            last = c
    if cursor_after != cursor_before:
        total += cup(*cursor_after)
    return total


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
    settle(bench.QUIET_START, 5.0)
    session.send(b"\r")
    settle(bench.QUIET_START, 1.0)
    sent = needed = 0
    for i in range(args.moves):
        before = snapshot(screen)
        session.seen = b""
        session.send(bench.RIGHT if (i // 8) % 2 == 0 else bench.LEFT)
        sent += settle(bench.QUIET_KEY, bench.NO_ANSWER)
        needed += least(before, snapshot(screen))
    session.close()
    print("moves %d: kvq-ace sent %.1f bytes per move, the least the change needs %.1f, ratio %.2f"
          % (args.moves, sent / args.moves, needed / args.moves, sent / needed))


if __name__ == "__main__":
    main()
