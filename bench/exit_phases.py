#!/usr/bin/env python3
"""Where the exit's time goes: sessions that start, reach the first editing state and quit, as
bench.py's exit figure takes them, run under `perf record` with three kernel tracepoints, then
split per process into the time from the read of the quit key to `exit_group`, and from
`exit_group` to the SIGCHLD the ending process sends its parent (the address space, the files and
the terminal given up). Needs perf and the rights to trace (root). The kernel's own tracepoint
`sched_process_exit` is printed too: where it fires (before or after the address space is given
up) differs between kernel versions.

    python3 bench/exit_phases.py --sessions 8 kvq-ace=build/bin/kvq-ace "bvi=bvi ACE.DAT"

Each NAME=COMMAND is measured with the keys of the bench.py program whose name NAME begins with
(kvq-ace, floor, bvi, hexedit). The programs run one after the other, each under its own trace.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench  # noqa: E402

EVENTS = ["syscalls:sys_exit_read", "syscalls:sys_enter_exit_group",
          "sched:sched_process_exit", "signal:signal_generate"]
LINE = re.compile(r"\s*(\S+)\s+(\d+)\s+([\d.]+):\s+(\S+):\s*(.*)")


def setup_for(name, command):
    for known in ("kvq-ace", "floor", "bvi", "hexedit"):
        if name.startswith(known):
            setup = dict(bench.PROGRAMS[known])
            argv = command.split()
            if os.sep in argv[0]:  # the sessions run in folders of their own
                argv[0] = os.path.abspath(argv[0])
            setup["argv"] = argv
            return setup
    sys.exit("no keys known for %s: its name begins with none of kvq-ace, floor, bvi, hexedit"
             % name)


def phases(trace_text, comm):
    """Per process of that command name: (quit key read -> exit_group, exit_group ->
    sched_process_exit, exit_group -> SIGCHLD), in microseconds."""
    seen = {}
    for line in trace_text.splitlines():
        match = LINE.match(line)
        if not match or match.group(1) != comm[:15]:
            continue
        _, pid, when, event, rest = match.groups()
        times = seen.setdefault(pid, {})
        when = float(when)
        if event.endswith("sys_exit_read"):
            times["read"] = when
        elif event.endswith("sys_enter_exit_group"):
            times["exit_group"] = when
        elif event.endswith("sched_process_exit"):
            times["process_exit"] = when
        elif event.endswith("signal_generate") and "sig=17 " in rest + " ":
            times["sigchld"] = when
    result = []
    for times in seen.values():
        if len(times) == 4:
            result.append(((times["exit_group"] - times["read"]) * 1e6,
                           (times["process_exit"] - times["exit_group"]) * 1e6,
                           (times["sigchld"] - times["exit_group"]) * 1e6))
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sessions", type=int, default=8)
    parser.add_argument("--make-demo", default=os.path.join(os.path.dirname(HERE), "build", "bin",
                                                            "make-demo"))
    parser.add_argument("programs", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="kvq-exit-data-")
    subprocess.run([args.make_demo, folder], check=True, stdout=subprocess.DEVNULL)
    print("%-12s %8s %14s %16s %20s %16s" % ("program", "sessions", "exit (ms)", "key->exit_group",
                                            "exit_group->SIGCHLD", "(process_exit)"))
    for program in args.programs:
        name, command = program.split("=", 1)
        setup = setup_for(name, command)
        with tempfile.TemporaryDirectory() as work:
            data = os.path.join(work, "perf.data")
            recorder = subprocess.Popen(["perf", "record", "-q", "-a", "-o", data] +
                                        [part for event in EVENTS for part in ("-e", event)],
                                        stderr=subprocess.DEVNULL)
            try:
                exits = [bench.measure_exit(setup, folder)[0] for _ in range(args.sessions)]
            finally:
                recorder.send_signal(2)
                recorder.wait()
            trace = subprocess.run(["perf", "script", "-i", data, "-F",
                                    "comm,pid,time,event,trace"], capture_output=True,
                                   text=True).stdout
        split = phases(trace, os.path.basename(setup["argv"][0]))
        ended = [e for e in exits if e is not None]
        if not split or not ended:
            print("%-12s no complete session traced" % name)
            continue
        print("%-12s %8d %14.3f %13.0f us %17.0f us %13.0f us" % (
            name, len(split), statistics.median(ended),
            statistics.median(s[0] for s in split), statistics.median(s[2] for s in split),
            statistics.median(s[1] for s in split)))


if __name__ == "__main__":
    main()
