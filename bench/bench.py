#!/usr/bin/env python3
"""Side-by-side benchmark of kvq-ace, the floor program and the terminal hex editors hexedit, bvi
and dhex.

Each program runs in a pseudo-terminal of 80x25 (or --rows; TERM=xterm-256color) on a copy of the same
synthetic ACE.DAT. Per program and round it measures start-up (spawn until the first full screen
stays quiet, and the bytes written), idle CPU over 5 s, 1000 paced cursor moves and 100 one-byte
edits (CPU per key, bytes per key, key-to-screen latency), peak memory (VmHWM), and, in ten
sessions of their own, the exit (from the key that quits to the end of the process, and the bytes
written after that key; the median of the ten). Programs run interleaved A B C D over the rounds; medians and ratios
(kvq-ace / peer) are printed at the end.

The floor (bench/floor.cpp, built as bench-floor) is raw mode, a 2000-byte first screen and one
60-byte write per read of keys: what no editor can beat in the same harness.

Usage: bench.py [--kvq-ace PATH] [--baseline PATH] [--floor PATH] [--make-demo PATH]
                [--rounds N] [--moves N] [--edits N] [--rows N] [--only NAME...]
--baseline runs a second kvq-ace build (say, before a change) as "baseline", interleaved with the
others; --rows 27 shows kvq-ace's inspector rows below its screen.
Missing peers among those run are installed with apt-get (Debian packages hexedit, bvi, dhex).
"""

import argparse
import fcntl
import json
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TICK = os.sysconf("SC_CLK_TCK")
QUIET_START = 0.25   # the first screen counts as complete after this long without output
QUIET_KEY = 0.010    # a key's screen update counts as complete after this long without output
NO_ANSWER = 0.5      # a key that changes nothing on screen
# The least time from one key to the next, as a person types: the fastest typing and key
# auto-repeat leave 25 ms or more. kvq-ace takes keys less than 15 ms apart as one burst (a
# paste) and drops them, so keys sent as soon as the screen went quiet would be dropped.
KEY_GAP = 0.030
ROWS = 25  # the pseudo-terminal's rows (--rows); always 80 columns


class Session:
    """One program in a pseudo-terminal."""

    def __init__(self, argv, cwd):
        self.spawned = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            # kvq-ace's change journal goes into the work folder (same disk as the data file),
            # never into the user's state folder.
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                              LINES=str(ROWS), COLUMNS="80",
                              XDG_STATE_HOME=os.path.join(cwd, "state"))
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, 80, 0, 0))
        os.kill(self.pid, signal.SIGWINCH)
        self.received = 0
        self.seen = b""
        self.last_send = 0.0

    def read_burst(self, quiet, first_timeout):
        """Reads until no byte came for `quiet` seconds; returns (bytes, time of the last byte)."""
        count, last = 0, None
        timeout = first_timeout
        while True:
            ready, _, _ = select.select([self.fd], [], [], timeout)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            count += len(chunk)
            if len(self.seen) < 65536:
                self.seen += chunk
            last = time.monotonic()
            timeout = quiet
        self.received += count
        return count, last

    def send(self, data):
        os.write(self.fd, data)
        self.last_send = time.monotonic()

    def cpu_ns(self):
        with open("/proc/%d/schedstat" % self.pid) as stat:
            return int(stat.read().split()[0])

    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def peak_kib(self):
        with open("/proc/%d/status" % self.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


# The arrows as xterm sends them in application keypad mode; every program here reads this form.
RIGHT, LEFT = b"\x1bOC", b"\x1bOD"

# Per program: command, keys that reach the first editing state, one edit's keys (each key is
# sent once the screen went quiet after the one before), the key that confirms an edit, and the
# keys that quit from the first editing state (the last one is timed).
PROGRAMS = {
    "kvq-ace": {"argv": None, "ready": [b"\r"], "enter_edit": [b"\r"],
                "edit": lambda v: [b"%X" % (v >> 4), b"%X" % (v & 15), b"\r"],
                "quit": [b"\x1bq"]},
    # Another build of kvq-ace (--baseline), with the same keys.
    "baseline": None,
    # The floor answers every key the same way and ends on Esc q; it writes no file.
    "floor": {"argv": None, "ready": [], "enter_edit": [],
              "edit": lambda v: [b"%X" % (v >> 4), b"%X" % (v & 15), b"\r"],
              "quit": [b"\x1bq"]},
    # The floor with the waits of an editor: a blocking poll on the terminal and a wake pipe
    # before each read, a non-blocking poll after it.
    "floor-waits": {"argv": None, "ready": [], "enter_edit": [],
                    "edit": lambda v: [b"%X" % (v >> 4), b"%X" % (v & 15), b"\r"],
                    "quit": [b"\x1bq"]},
    # hexedit overwrites at the cursor as digits are typed; F2 saves; Ctrl-X quits.
    "hexedit": {"argv": ["hexedit", "ACE.DAT"], "ready": [], "enter_edit": [],
                "edit": lambda v: [b"%X" % (v >> 4), b"%X" % (v & 15), b"\x1bOQ"],
                "quit": [b"\x18"]},
    # bvi: r replaces the byte under the cursor with the two digits typed, :w saves, :q quits.
    # bvi stays on the byte (its moves stop at line ends), so each edit rewrites the same byte.
    "bvi": {"argv": ["bvi", "ACE.DAT"], "ready": [], "enter_edit": [], "confirm": 3,
            "edit": lambda v: [b"r", b"%X" % (v >> 4), b"%X" % (v & 15), b":w\r"],
            "quit": [b":", b"q", b"\r"]},
    # dhex: typing overwrites in the hex column; no save key was found that writes without
    # leaving the program, so its edits stay in memory (see bytes_changed_on_disk). Without a
    # ~/.dhexrc it starts in its keyboard set-up screen, where F10 does not quit: its exit is
    # not measured.
    "dhex": {"argv": ["dhex", "ACE.DAT"], "ready": [], "enter_edit": [],
             "edit": lambda v: [b"%X" % (v >> 4), b"%X" % (v & 15)], "quit": None},
}
EXIT_BOUND = 2.0  # a program that has not ended this long after its quit key counts as not ending
EXIT_SESSIONS = 10  # an exit takes well under a millisecond: each round takes the median of these


def ensure_peers(names):
    missing = [name for name in ("hexedit", "bvi", "dhex")
               if name in names and shutil.which(name) is None]
    if missing:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "install", "-y", "-q"] + missing, check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def paced(session, keys):
    """Sends keys one by one, each after the screen went quiet; returns latencies and bytes."""
    latencies, sizes = [], []
    for key in keys:
        wait = session.last_send + KEY_GAP - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        sent = time.monotonic()
        session.send(key)
        count, last = session.read_burst(QUIET_KEY, NO_ANSWER)
        latencies.append((last - sent) if last else None)
        sizes.append(count)
    return latencies, sizes


def copy_of(folder):
    work = tempfile.mkdtemp(prefix="kvq-bench-")
    for item in os.listdir(folder):
        shutil.copy(os.path.join(folder, item), work)
    return work


def measure_exit(setup, folder):
    """A session of its own: start, reach the first editing state, quit. Returns the time from
    sending the last quit key to the end of the process (ms) and the bytes written after it."""
    if not setup["quit"]:
        return None, None
    work = copy_of(folder)
    session = Session(setup["argv"], work)
    try:
        session.read_burst(QUIET_START, 5.0)
        paced(session, setup["ready"])
        session.read_burst(QUIET_START, QUIET_START)
        paced(session, setup["quit"][:-1])
        session.read_burst(QUIET_KEY, QUIET_KEY)
        sent = time.monotonic()
        session.send(setup["quit"][-1])
        count = 0
        while time.monotonic() - sent < EXIT_BOUND:
            if not select.select([session.fd], [], [], EXIT_BOUND)[0]:
                break
            try:
                chunk = os.read(session.fd, 65536)
            except OSError:  # the terminal's last user closed it: the process is ending
                break
            if not chunk:
                break
            count += len(chunk)
        while time.monotonic() - sent < EXIT_BOUND:
            if os.waitpid(session.pid, os.WNOHANG)[0] == session.pid:
                ended = time.monotonic()
                session.pid = None
                return (ended - sent) * 1e3, count
        return None, None
    finally:
        if session.pid:
            session.close()
        else:
            os.close(session.fd)
        shutil.rmtree(work, ignore_errors=True)


def run_one(name, setup, folder, args):
    work = copy_of(folder)
    session = Session(setup["argv"], work)
    result = {}
    try:
        count, last = session.read_burst(QUIET_START, 5.0)
        result["startup_s"] = last - session.spawned
        result["startup_bytes"] = count
        paced(session, setup["ready"])
        session.read_burst(QUIET_START, QUIET_START)

        ticks, ns = session.cpu_ticks(), session.cpu_ns()
        time.sleep(5)
        result["idle_ticks"] = session.cpu_ticks() - ticks
        result["idle_cpu_percent"] = (session.cpu_ns() - ns) / 5e9 * 100

        ns = session.cpu_ns()
        # Eight moves right, eight back: every key moves the cursor in every program, none
        # reaches a line end where one of them would wrap or refuse.
        moves = [(RIGHT if (i // 8) % 2 == 0 else LEFT) for i in range(args.moves)]
        latencies, sizes = paced(session, moves)
        result["move_cpu_us"] = (session.cpu_ns() - ns) / 1000 / args.moves
        result["move_bytes"] = sum(sizes) / args.moves
        answered = [x for x in latencies if x is not None]
        result["move_unanswered"] = len(latencies) - len(answered)
        answered = answered or [NO_ANSWER]
        result["move_latency_median_us"] = statistics.median(answered) * 1e6
        result["move_latency_p95_us"] = sorted(answered)[max(0, int(len(answered) * 0.95) - 1)] * 1e6

        paced(session, setup["enter_edit"])
        ns = session.cpu_ns()
        keys, confirm_latency, edit_bytes = 0, [], 0
        for i in range(args.edits):
            edit = setup["edit"]((i * 37 + 11) & 0xFF)
            latencies, sizes = paced(session, edit)
            keys += len(edit)
            edit_bytes += sum(sizes)
            # The latency of the key that confirms the edit (for kvq-ace: writes and flushes it).
            confirm = latencies[min(setup.get("confirm", 2), len(latencies) - 1)]
            if confirm is not None:
                confirm_latency.append(confirm)
        result["edit_cpu_us_per_key"] = (session.cpu_ns() - ns) / 1000 / keys
        result["edit_bytes_per_key"] = edit_bytes / keys
        result["edit_confirm_latency_median_us"] = statistics.median(confirm_latency or [NO_ANSWER]) * 1e6
        result["peak_kib"] = session.peak_kib()
    finally:
        session.close()
    # How many bytes of the file the edits changed on the disk (after the program's own save).
    with open(os.path.join(folder, "ACE.DAT"), "rb") as before, \
            open(os.path.join(work, "ACE.DAT"), "rb") as after:
        old, new = before.read(), after.read()
    result["bytes_changed_on_disk"] = sum(1 for a, b in zip(old, new) if a != b) + \
        abs(len(old) - len(new))
    shutil.rmtree(work, ignore_errors=True)
    exits = [measure_exit(setup, folder) for _ in range(EXIT_SESSIONS)]
    ended = [e for e in exits if e[0] is not None]
    result["exit_ms"] = statistics.median(e[0] for e in ended) if ended else None
    result["exit_bytes"] = statistics.median(e[1] for e in ended) if ended else None
    return result


FIGURES = [
    ("startup_s", "start-up to a quiet full screen (s)"),
    ("startup_bytes", "bytes written at start-up"),
    ("idle_ticks", "idle CPU over 5 s (clock ticks)"),
    ("idle_cpu_percent", "idle CPU (%)"),
    ("move_cpu_us", "CPU per cursor move (us)"),
    ("move_bytes", "bytes per cursor move"),
    ("move_latency_median_us", "cursor move latency, median (us)"),
    ("move_latency_p95_us", "cursor move latency, p95 (us)"),
    ("edit_cpu_us_per_key", "CPU per key while editing (us)"),
    ("edit_bytes_per_key", "bytes per key while editing"),
    ("edit_confirm_latency_median_us", "latency of the confirming key, median (us)"),
    ("peak_kib", "peak memory VmHWM (KiB)"),
    ("bytes_changed_on_disk", "file bytes changed by the edits"),
    ("exit_ms", "exit after the quit key (ms)"),
    ("exit_bytes", "bytes written after the quit key"),
]


def median_of(rounds, key):
    values = [r[key] for r in rounds if r.get(key) is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kvq-ace", default=os.path.join(ROOT, "build", "bin", "kvq-ace"))
    parser.add_argument("--baseline", help="another kvq-ace build to run beside it")
    parser.add_argument("--floor", default=os.path.join(ROOT, "build", "bin", "bench-floor"))
    parser.add_argument("--make-demo", default=os.path.join(ROOT, "build", "bin", "make-demo"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--moves", type=int, default=1000)
    parser.add_argument("--edits", type=int, default=100)
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--only", nargs="*", default=list(PROGRAMS))
    parser.add_argument("--json", help="also write every round's figures to this file")
    args = parser.parse_args()
    global ROWS
    ROWS = args.rows
    ensure_peers(args.only)
    PROGRAMS["kvq-ace"]["argv"] = [os.path.abspath(args.kvq_ace)]
    if args.baseline:
        PROGRAMS["baseline"] = dict(PROGRAMS["kvq-ace"], argv=[os.path.abspath(args.baseline)])
    else:
        del PROGRAMS["baseline"]
    PROGRAMS["floor"]["argv"] = [os.path.abspath(args.floor)]
    PROGRAMS["floor-waits"]["argv"] = [os.path.abspath(args.floor), "--waits"]

    folder = tempfile.mkdtemp(prefix="kvq-bench-data-")
    subprocess.run([args.make_demo, folder], check=True, stdout=subprocess.DEVNULL)
    names = [n for n in PROGRAMS if n in args.only or n == "baseline"]
    rounds = {name: [] for name in names}
    for number in range(args.rounds):
        for name in names:
            rounds[name].append(run_one(name, PROGRAMS[name], folder, args))
            print("round %d %-8s %s" % (number + 1, name, json.dumps(rounds[name][-1])),
                  flush=True)
    shutil.rmtree(folder, ignore_errors=True)
    if args.json:
        with open(args.json, "w") as out:
            json.dump(rounds, out, indent=1)

    medians = {n: {k: median_of(rounds[n], k) for k, _ in FIGURES} for n in names}
    print("\nmedians over %d rounds, 80x%d" % (args.rounds, ROWS))
    print("%-46s" % "figure" + "".join("%12s" % n for n in names))
    for key, label in FIGURES:
        print("%-46s" % label + "".join(
            "%12.4g" % medians[n][key] if medians[n][key] is not None else "%12s" % "-"
            for n in names))
    print("\nspread over the rounds (least-most)")
    for key, label in FIGURES:
        cells = []
        for n in names:
            values = [r[key] for r in rounds[n] if r.get(key) is not None]
            cells.append("%.4g-%.4g" % (min(values), max(values)) if values else "-")
        print("%-46s" % label + "".join("%20s" % c for c in cells))
    if "kvq-ace" in names:
        print("\nratio kvq-ace / peer")
        peers = [n for n in names if n != "kvq-ace"]
        print("%-46s" % "figure" + "".join("%12s" % n for n in peers))
        for key, label in FIGURES:
            cells = []
            for peer in peers:
                base, own = medians[peer][key], medians["kvq-ace"][key]
                cells.append("%12.3f" % (own / base) if base and own is not None else "%12s" % "-")
            print("%-46s" % label + "".join(cells))


if __name__ == "__main__":
    main()
