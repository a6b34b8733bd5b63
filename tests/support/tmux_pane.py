"""One tmux server with one 80x25 pane (or of other rows), shared by the terminal and crash tests.

The pane runs a shell command in a work folder, with TERM xterm-256color and a UTF-8 locale, and
prints EXIT=<status> after it, so a test can read how the program ended from the screen. With
record_modes the shell writes the terminal modes (stty -g) to stty.before and stty.after around
the command and prints SHELL-SCREEN on the first row before it."""

import os
import re
import shlex
import subprocess
import time

ROWS, COLUMNS = 25, 80
UTF8 = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
EXIT = re.compile(r"EXIT=(\d+)")
# The least time between two keys a test sends (see Pane.send).
KEY_GAP = 0.03


class Failure(Exception):
    pass


def running(pid):
    """True while pid exists and is no zombie."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_until_ended(pid, bound):
    """Seconds until pid ends; a Failure when it runs on past bound seconds."""
    start = time.monotonic()
    while running(pid):
        check(time.monotonic() - start < bound, "still running %.1f s later" % bound)
        time.sleep(0.0005)
    return time.monotonic() - start


def kernel_wait(pid):
    """Where the kernel holds pid asleep: wait_woken for a blocked terminal write,
    hrtimer_nanosleep for a pause, poll_schedule_timeout... for the wait for a key."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return f.read()
    except OSError:
        return ""


def check(condition, message, screen=None):
    if not condition:
        if screen is not None:
            message += "\n--- screen ---\n" + "\n".join(screen)
        raise Failure(message)


class Pane:
    """name keeps parallel tests on separate tmux servers; command is shell text run in workdir."""

    def __init__(self, name, workdir, command, env=None, record_modes=False, rows=ROWS):
        if record_modes:
            command = ("stty -g > stty.before; echo SHELL-SCREEN; %s; status=$?; "
                       "stty -g > stty.after; (exit $status)" % command)
        self.socket = "kvq-%s-%d" % (name, os.getpid())
        self.last_send = 0.0
        self.workdir = workdir
        config = os.path.join(workdir, "tmux.conf")
        with open(config, "w") as out:
            out.write("set -g status off\nset -g remain-on-exit on\n")
        self.base = ["tmux", "-u", "-L", self.socket, "-f", config]
        # The change journal goes into the work folder, never to the user's state folder.
        variables = {"TERM": "xterm-256color", "XDG_STATE_HOME": os.path.join(workdir, "state"),
                     **UTF8, **(env or {})}
        settings = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in variables.items())
        script = "cd %s && %s; echo EXIT=$?; sleep 600" % (shlex.quote(workdir), command)
        self.tmux("new-session", "-d", "-x", str(COLUMNS), "-y", str(rows), "-s", "main",
                  "env %s sh -c %s" % (settings, shlex.quote(script)))

    def tmux(self, *args):
        env = dict(os.environ, **UTF8)
        env.pop("TMUX", None)
        result = subprocess.run(self.base + list(args), capture_output=True, text=True,
                                timeout=10, env=env)
        if result.returncode != 0:
            raise Failure("tmux %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def screen(self, rows=ROWS):
        """The pane's first rows lines (rows 26 and on exist only in a taller pane)."""
        lines = self.tmux("capture-pane", "-p", "-t", "main").split("\n")
        return (lines + [""] * rows)[:rows]

    def screen_with_colors(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", "main").split("\n")

    def send(self, *keys):
        # Keys go at least KEY_GAP apart, as a person types them: the programs take keys closer
        # together than 15 ms as a paste and drop them, and an arrow now answers at once, so a
        # test that sends the next key as soon as it sees the answer would be faster than that.
        wait = self.last_send + KEY_GAP - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        self.tmux("send-keys", "-t", "main", *keys)
        self.last_send = time.monotonic()

    def wait_for(self, predicate, what, timeout=8.0, interval=0.02, rows=ROWS):
        deadline = time.monotonic() + timeout
        screen = self.screen(rows)
        while not predicate(screen):
            check(time.monotonic() < deadline, "timed out waiting for " + what, screen)
            time.sleep(interval)
            screen = self.screen(rows)
        return screen

    def wait_text(self, text, timeout=8.0):
        return self.wait_for(lambda s: any(text in line for line in s), repr(text), timeout)

    def exit_status(self, timeout=8.0):
        # After SIGKILL the shell writes wherever the program left the cursor, so search each row.
        screen = self.wait_for(lambda s: any(EXIT.search(l) for l in s), "the exit", timeout)
        return int(next(EXIT.search(l) for l in screen if EXIT.search(l)).group(1)), screen

    def program_pid(self, program):
        """The process id of program (a path or name) started by the pane's shell."""
        shell = self.tmux("display-message", "-p", "-t", "main", "#{pane_pid}").strip()
        name = os.path.basename(program)[:15]
        deadline = time.monotonic() + 5
        while True:
            found = subprocess.run(["pgrep", "-P", shell, "-x", name], capture_output=True,
                                   text=True)
            if found.stdout.strip():
                return int(found.stdout.split()[0])
            check(time.monotonic() < deadline, "no %s process under the pane's shell" % name)
            time.sleep(0.02)

    def tty(self):
        return self.tmux("display-message", "-p", "-t", "main", "#{pane_tty}").strip()

    def alternate_screen(self):
        return self.tmux("display-message", "-p", "-t", "main", "#{alternate_on}").strip() == "1"

    def modes_now(self):
        """The pane terminal's modes as stty -g gives them, read from outside."""
        return subprocess.run(["stty", "-F", self.tty(), "-g"], capture_output=True, text=True,
                              timeout=10, check=True).stdout

    def modes_before(self):
        with open(os.path.join(self.workdir, "stty.before")) as f:
            return f.read()

    def check_modes_restored(self, what):
        with open(os.path.join(self.workdir, "stty.after")) as f:
            check(f.read() == self.modes_before(), "%s: the terminal modes are not restored" % what)

    def quit(self, what, status=0, key="M-q"):
        """Alt-Q (or key); the program must end with status and leave the alternate screen.
        Returns the screen it leaves."""
        self.send(key)
        ended, screen = self.exit_status()
        check(ended == status, "%s: exit status %d after %s" % (what, ended, key), screen)
        check(not self.alternate_screen(), "%s: the alternate screen is still on" % what, screen)
        return screen

    def close(self):
        subprocess.run(self.base + ["kill-server"], capture_output=True, timeout=10)
