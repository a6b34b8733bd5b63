#!/usr/bin/env python3
"""Kills and signals the real editors in a terminal (tmux, 80x25, xterm-256color).

Usage: crash_test.py sigkill|signals --ace PATH --roster PATH [--trials N]

sigkill: SIGKILL at random moments while edits are being typed: every byte whose change message
was on the screen is in the file, and no other byte changed (the edit in flight may have landed).
signals: SIGTERM and SIGHUP in the picker, the command loop and value entry, for both programs:
exit status 128 + signal, terminal modes and screen restored, the file as the edits left it.

Every case uses its own tmux server socket and folder; every wait has a time limit.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmux_pane import Failure, Pane as _Pane, check  # noqa: E402

MESSAGE = re.compile(r"Offset (\d{3}) changed from ([0-9A-F]{2}) to ([0-9A-F]{2})")
ACE_ROW1_BASE = 0x0516
ROSTER_ENTRY1_BASE = 4


class Pane(_Pane):
    """A pane that runs one program and records the terminal settings before and after it."""

    def __init__(self, name, workdir, program):
        self.program = program
        command = ("stty -g > stty.before; echo SHELL-SCREEN; %s; status=$?; "
                   "stty -g > stty.after; (exit $status)" % shlex.quote(program))
        super().__init__("crash-" + name, workdir, command)

    def program_pid(self):
        return super().program_pid(self.program)


def ace_files(work, rng):
    data = bytes(rng.randrange(256) for _ in range(2326 + 200))
    with open(os.path.join(work, "ACE.DAT"), "wb") as out:
        out.write(data)
    with open(os.path.join(work, "KVQ_ACE.DAT"), "wb") as out:
        out.write(b"1,Byte one\r\n2,Byte two\r\nEND\r\n")
    return "ACE.DAT", data, ACE_ROW1_BASE


def roster_files(work, rng):
    data = bytearray(rng.randrange(256) for _ in range(4 + 3 * 124))
    data[2] = 3
    for k in range(3):
        data[4 + 124 * k:4 + 124 * k + 8] = b"Entry %d\0" % (k + 1)
    with open(os.path.join(work, "ROSTER.DAT"), "wb") as out:
        out.write(data)
    with open(os.path.join(work, "KVQ_ROS.DAT"), "wb") as out:
        out.write(b"1,Name\r\n18,Eighteen\r\nEND\r\n")
    return "ROSTER.DAT", bytes(data), ROSTER_ENTRY1_BASE


def type_value(pane, value, alive=lambda: True):
    """Types two digits one at a time: the key reader drops keys typed ahead of it."""
    digits = "%02X" % value
    for typed in (digits[0], digits):
        pane.send(typed[-1])
        screen = pane.wait_for(lambda s: s[22][18:20] == typed.ljust(2, ".") or not alive(),
                               "the typed digits")
        if not alive():
            return False
    return True


def read(path):
    with open(path, "rb") as data:
        return data.read()


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def loaded(screen):
    return screen[22].startswith("ARROWS - move cursor") and "Use arrow keys" not in screen[0]


def applied(original, edits):
    data = bytearray(original)
    for position, value in edits:
        data[position] = value
    return bytes(data)


def sigkill_trial(args, number):
    rng = random.Random(1000 + number)
    work = tempfile.mkdtemp(prefix="kvq-kill-")
    program = args.ace if number % 2 == 0 else args.roster
    name, original, base = (ace_files if program == args.ace else roster_files)(work, rng)
    first = 1 if program == args.ace else 0
    pane = Pane("kill%d" % number, work, program)
    try:
        pane.wait_for(lambda s: "Use arrow keys" in s[0], "the picker")
        pane.send("Enter")
        pane.wait_for(loaded, "the loaded record")
        pane.send("Enter")
        pane.wait_for(lambda s: s[22].startswith("Change from"), "value entry")
        pid = pane.program_pid()
        killer = threading.Timer(rng.uniform(0.0, 0.6), os.kill, (pid, signal.SIGKILL))
        killer.start()
        current = bytearray(original)
        confirmed, in_flight = [], None
        offset = first
        try:
            while True:
                value = rng.choice([v for v in range(256) if v != current[base + offset]])
                in_flight = (base + offset, value)
                if not type_value(pane, value, lambda: running(pid)):
                    break
                pane.send("Enter")
                expected = "Offset %03d changed from %02X to %02X" % (
                    offset, current[base + offset], value)
                screen = pane.wait_for(lambda s: expected in s[21] or not running(pid),
                                       "the change message")
                if expected not in screen[21]:
                    break
                confirmed.append(in_flight)
                current[base + offset] = value
                in_flight = None
                offset = offset + 1 if offset + 1 < (93 if program == args.ace else 124) else first
                if program == args.roster and offset == 16:
                    # Value entry ends on the roster's skipped byte: step over it and go on.
                    pane.wait_for(lambda s: s[22].startswith("ARROWS"), "the end of value entry")
                    pane.send("Right", "Enter")
                    offset = 17
                    pane.wait_for(lambda s: s[22].startswith("Change from"), "value entry")
        finally:
            killer.join()
        status, screen = pane.exit_status()
        check(status == 128 + signal.SIGKILL, "exit status %d" % status, screen)
        # A message that made it to the screen counts even if the poll above missed it.
        for line in screen:
            match = MESSAGE.search(line)
            if match and in_flight and int(match.group(1)) == in_flight[0] - base and \
                    int(match.group(3), 16) == in_flight[1]:
                confirmed.append(in_flight)
                in_flight = None
        now = read(os.path.join(work, name))
        allowed = [applied(original, confirmed)]
        if in_flight:
            allowed.append(applied(original, confirmed + [in_flight]))
        check(now in allowed, "trial %d: the file differs from the %d confirmed edits" %
              (number, len(confirmed)), screen)
        return len(confirmed), in_flight is not None and now == allowed[-1]
    finally:
        pane.close()
        shutil.rmtree(work, ignore_errors=True)


def case_sigkill(args):
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda n: sigkill_trial(args, n), range(args.trials)))
    edits = sum(r[0] for r in results)
    landed = sum(1 for r in results if r[1])
    print("%d SIGKILL trials, %d confirmed edits all in the files, %d in-flight edits landed "
          "before the kill" % (len(results), edits, landed))


def signal_run(args, program, mode, sig):
    rng = random.Random("%s %s %d" % (os.path.basename(program), mode, sig))
    work = tempfile.mkdtemp(prefix="kvq-signal-")
    name, original, base = (ace_files if program == args.ace else roster_files)(work, rng)
    first = 1 if program == args.ace else 0
    pane = Pane("%s-%s-%d" % (os.path.basename(program), mode, sig), work, program)
    edits = []
    try:
        pane.wait_for(lambda s: "Use arrow keys" in s[0], "the picker")
        if mode != "picker":
            pane.send("Enter")
            pane.wait_for(loaded, "the loaded record")
        if mode == "value entry":
            value = (original[base + first] + 1) % 256
            pane.send("Enter")
            pane.wait_for(lambda s: s[22].startswith("Change from"), "value entry")
            type_value(pane, value)
            pane.send("Enter")
            pane.wait_for(lambda s: "changed from" in s[21], "the change message")
            pane.wait_for(lambda s: s[22].startswith("Change from"), "the next prompt")
            edits.append((base + first, value))
        os.kill(pane.program_pid(), sig)
        status, screen = pane.exit_status()
        what = "%s, %s, signal %d" % (os.path.basename(program), mode, sig)
        check(status == 128 + sig, "%s: exit status %d" % (what, status), screen)
        check(screen[0] == "SHELL-SCREEN", "%s: the shell screen is back" % what, screen)
        check(read(os.path.join(work, "stty.before")) == read(os.path.join(work, "stty.after")),
              "%s: terminal modes restored" % what)
        check(read(os.path.join(work, name)) == applied(original, edits),
              "%s: the file holds exactly the edits made" % what)
    finally:
        pane.close()
        shutil.rmtree(work, ignore_errors=True)


def case_signals(args):
    runs = [(p, m, s) for p in (args.ace, args.roster)
            for m in ("picker", "command loop", "value entry")
            for s in (signal.SIGTERM, signal.SIGHUP)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        list(pool.map(lambda r: signal_run(args, *r), runs))
    print("%d signal runs: status, terminal and files as expected" % len(runs))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["sigkill", "signals"])
    parser.add_argument("--ace", required=True)
    parser.add_argument("--roster", required=True)
    parser.add_argument("--trials", type=int, default=50)
    args = parser.parse_args()
    args.ace, args.roster = os.path.abspath(args.ace), os.path.abspath(args.roster)
    try:
        {"sigkill": case_sigkill, "signals": case_signals}[args.case](args)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
