#!/usr/bin/env python3
"""Kills and signals the real editors in a terminal (tmux, 80x25, xterm-256color).

Usage: crash_test.py sigkill|signals --ace PATH --roster PATH [--trials N]

sigkill: SIGKILL at random moments while edits are being typed: every byte whose change message
was on the screen is in the file, and no other byte changed (the edit in flight may have landed).
signals: one table of signals and the states they come in (the picker, the command loop, value
entry, the key prompt of the report before the screen, the report's pause, a terminal that does
not read): exit status 128 + signal, the end within a bound, terminal modes and screen restored,
the file as the edits left it.

Every case uses its own tmux server socket and folder; every wait has a time limit.
"""

import argparse
import concurrent.futures
import fcntl
import os
import pty
import random
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmux_pane import Failure, Pane as _Pane, check, kernel_wait, running  # noqa: E402
from tmux_pane import wait_until_ended  # noqa: E402

MESSAGE = re.compile(r"Offset (\d{3}) changed from ([0-9A-F]{2}) to ([0-9A-F]{2})")
ACE_ROW1_BASE = 0x0516
ROSTER_ENTRY1_BASE = 4


class Pane(_Pane):
    """A pane that runs one program and records the terminal settings before and after it."""

    def __init__(self, name, workdir, program):
        self.program = program
        super().__init__("crash-" + name, workdir, shlex.quote(program), record_modes=True)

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


# Signals whose default action ends a process; the program must give the terminal back and end
# with status 128 + n. A crash signal is re-raised after the restore: the shell shows 128 + n too.
ENDING = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1,
          signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPIPE,
          signal.SIGPROF)
CRASH = (signal.SIGSEGV,)
STATES = ("picker", "command loop", "value entry", "before the screen")
# (program, state, signal). Every signal in every state of the ace editor; the roster editor has
# the same host, so a few signals show it is wired the same way. "report pause": the error
# report's pause after a refused load; "output not read": a pseudo-terminal nobody reads, with the
# program blocked in writing a frame.
SIGNAL_CASES = (
    [("ace", state, sig) for state in STATES for sig in ENDING + CRASH]
    + [("roster", state, sig) for state in STATES
       for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1)]
    + [("ace", "report pause", sig) for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGALRM)]
    + [("ace", "output not read", sig) for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                                                   signal.SIGSEGV)]
    + [("roster", "output not read", signal.SIGTERM)]
)
# Generous: the program must end within 100 ms, a slow machine may take longer to notice.
END_BOUND = 3.0


def ending_status(sig):
    return 128 + sig


def reach_state(pane, state, files):
    """Brings the program in pane to state; returns the edits made on the way."""
    _, original, base, first = files
    if state == "before the screen":
        pane.wait_text("Hit any key to return to system")
        # The key is awaited in raw mode: the modes differ from the shell's until the end.
        before = pane.modes_before()
        pane.wait_for(lambda s: pane.modes_now() != before, "the raw input of the key prompt")
        return []
    pane.wait_for(lambda s: "Use arrow keys" in s[0], "the picker")
    if state == "report pause":
        pane.send("Enter")
        pid = pane.program_pid()
        pane.wait_for(lambda s: "nanosleep" in kernel_wait(pid), "the report's pause")
        return []
    if state == "picker":
        return []
    pane.send("Enter")
    pane.wait_for(loaded, "the loaded record")
    if state == "command loop":
        return []
    value = (original[base + first] + 1) % 256
    pane.send("Enter")
    pane.wait_for(lambda s: s[22].startswith("Change from"), "value entry")
    type_value(pane, value)
    pane.send("Enter")
    pane.wait_for(lambda s: "changed from" in s[21], "the change message")
    pane.wait_for(lambda s: s[22].startswith("Change from"), "the next prompt")
    return [(base + first, value)]


def signal_in_pane(program, state, sig, work, files):
    name = files[0]
    if state == "before the screen":
        os.remove(os.path.join(work, "KVQ_ACE.DAT" if name == "ACE.DAT" else "KVQ_ROS.DAT"))
    if state == "report pause":
        os.remove(os.path.join(work, name))
        os.mkdir(os.path.join(work, name))
    pane = Pane("%s-%s-%d" % (os.path.basename(program), state.replace(" ", "-"), sig), work,
                program)
    what = "%s, %s, %s" % (os.path.basename(program), state, signal.Signals(sig).name)
    try:
        edits = reach_state(pane, state, files)
        pid = pane.program_pid()
        os.kill(pid, sig)
        elapsed = wait_until_ended(pid, END_BOUND)
        status, screen = pane.exit_status()
        check(status == ending_status(sig), "%s: exit status %d" % (what, status), screen)
        check(screen[0] == "SHELL-SCREEN" and not pane.alternate_screen(),
              "%s: the shell screen is back" % what, screen)
        pane.check_modes_restored(what)
    finally:
        pane.close()
    if state != "report pause":
        check(read(os.path.join(work, name)) == applied(files[1], edits),
              "%s: the file holds exactly the edits made" % what)
    return elapsed


def set_size(fd, columns, rows=25):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def read_for(fd, until, bound):
    """What fd gives until until(data) holds or nothing more comes for bound seconds."""
    data = b""
    while not until(data):
        if not select.select([fd], [], [], bound)[0]:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def signal_unread(program, sig, work, files):
    """The program on a pseudo-terminal whose reader stops reading once the picker is up. Full
    redraws (a resize each) fill the terminal's buffer until the program blocks writing; the
    signal must end it at once, with the modes back and the bytes that leave the alternate screen
    as the last output."""
    what = "%s, output not read, %s" % (os.path.basename(program), signal.Signals(sig).name)
    master, slave = pty.openpty()
    process = None
    try:
        set_size(master, 80)
        modes = termios.tcgetattr(slave)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        process = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave, cwd=work,
                                   env=env, start_new_session=True)
        shown = read_for(master, lambda d: b"Use arrow keys" in d, 5.0)
        check(b"Use arrow keys" in shown, "%s: the picker did not show" % what)
        deadline = time.monotonic() + 10
        columns = 80
        while kernel_wait(process.pid) != "wait_woken":
            check(time.monotonic() < deadline, "%s: output never blocked" % what)
            columns = 161 - columns  # 80 and 81: large enough, a full redraw each
            set_size(master, columns)
            os.kill(process.pid, signal.SIGWINCH)
            time.sleep(0.01)
        os.kill(process.pid, sig)
        elapsed = wait_until_ended(process.pid, END_BOUND)
        status = process.wait(timeout=5)
        status = status if status >= 0 else 128 - status
        check(status == ending_status(sig), "%s: exit status %d" % (what, status))
        check(termios.tcgetattr(slave) == modes, "%s: the terminal modes are not restored" % what)
        leave = subprocess.run(["tput", "-T", "xterm-256color", "rmcup"], capture_output=True,
                               check=True).stdout
        rest = read_for(master, lambda d: False, 0.3)
        check(leave and rest.endswith(leave),
              "%s: the output does not end leaving the alternate screen: %r" % (what, rest[-40:]))
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        os.close(master)
        os.close(slave)
    check(read(os.path.join(work, files[0])) == files[1], "%s: the file changed" % what)
    return elapsed


def signal_run(args, program_name, state, sig):
    program = args.ace if program_name == "ace" else args.roster
    rng = random.Random("%s %s %d" % (program_name, state, sig))
    work = tempfile.mkdtemp(prefix="kvq-signal-")
    try:
        name, original, base = (ace_files if program_name == "ace" else roster_files)(work, rng)
        files = (name, original, base, 1 if program_name == "ace" else 0)
        if state == "output not read":
            return state, signal_unread(program, sig, work, files)
        return state, signal_in_pane(program, state, sig, work, files)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def case_signals(args):
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(lambda c: signal_run(args, *c), SIGNAL_CASES))
    print("%d signal cases: status, terminal modes, screen and files as expected" % len(results))
    for state in dict.fromkeys(r[0] for r in results):
        times = sorted(r[1] * 1000 for r in results if r[0] == state)
        print("  %-18s signal to end: median %.1f ms, max %.1f ms" % (
            state, times[len(times) // 2], times[-1]))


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
