#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/run/ending_signals.h"

namespace platform::terminal {

SignalState signalState;

namespace {

SignalState& state = signalState;

void Wake() {
  const int saved = errno;
  const char byte = 0;
  if (state.wakePipe[1] >= 0 && write(state.wakePipe[1], &byte, 1) < 0) {
    // A full pipe already wakes the waiter.
  }
  errno = saved;
}

void OnResize(int) {
  state.resized = 1;
  Wake();
}

void OnContinue(int) {
  state.continued = 1;
  Wake();
}

// Writes the restore bytes from the start without ever blocking; true when all of them went.
bool SendRestoreBytes(std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t sent = write(STDOUT_FILENO, state.restoreBytes + done, length - done);
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

// Gives the terminal back from a signal handler: the bytes that leave the screen session, sent
// once without blocking, and the modes as they were. A terminal that does not read cannot hold
// the program: what it has not taken yet is dropped to make room, and what still does not fit is
// dropped too.
void RestoreTerminal() {
  const int savedErrno = errno;
  const auto length = static_cast<std::size_t>(state.restoreLength);
  if (length > 0) {
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    if (!SendRestoreBytes(length)) {
      tcflush(STDOUT_FILENO, TCOFLUSH);
      SendRestoreBytes(length);
    }
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
  }
  if (state.modesChanged != 0) tcsetattr(STDIN_FILENO, TCSANOW, &state.savedModes);
  errno = savedErrno;
}

// Ends the program at once, wherever it is: no step but a byte's write and sync (which holds the
// signal) needs finishing, and the files are closed between steps.
void OnEndingSignal(int signal) {
  RestoreTerminal();
  _exit(128 + signal);
}

void OnCrash(int signal) {
  RestoreTerminal();
  raise(signal);  // the handler was reset on entry: this ends the process as the signal would
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

}  // namespace

SignalsHeld::SignalsHeld() {
  const sigset_t ending = EndingSignals();
  sigprocmask(SIG_BLOCK, &ending, &before);
}

SignalsHeld::~SignalsHeld() {
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void InstallSignals() {
  if (state.installed) return;
  state.installed = true;
  if (pipe2(state.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    state.wakePipe[0] = state.wakePipe[1] = -1;
  const sigset_t ending = EndingSignals();
  struct sigaction action {};
  // A second signal waits while the first handler gives the terminal back.
  action.sa_mask = ending;
  for (int signal : kCrashSignals) sigaddset(&action.sa_mask, signal);
  action.sa_handler = OnEndingSignal;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&ending, signal) == 1) sigaction(signal, &action, nullptr);
  }
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A write over the file size limit then fails with EFBIG, which the error report shows.
  action.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &action, nullptr);
  // Installed before ncurses may start, so that ncurses leaves resizing to this host. After a
  // stop the modes are set and the whole frame is drawn again: the shell may have set its own
  // modes, and the terminal may show other things.
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = OnContinue;
  sigaction(SIGCONT, &action, nullptr);
  // Raw mode delivers Ctrl-Z as a key; from outside, SIGTSTP does not stop the program behind its
  // screen. Ignored, it also keeps ncurses (where it draws) from installing a handler that
  // repaints from its own copy of the screen.
  action.sa_handler = SIG_IGN;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  action.sa_handler = OnCrash;
  for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

void SaveModes(const termios& modes) {
  SignalsHeld held;
  state.savedModes = modes;
  state.modesChanged = 1;
}

void ForgetModes() {
  state.modesChanged = 0;
}

void SetRestoreBytes(std::string_view bytes) {
  SignalsHeld held;
  const std::size_t length = std::min(bytes.size(), sizeof state.restoreBytes);
  if (length > 0) std::memcpy(state.restoreBytes, bytes.data(), length);
  state.restoreLength = static_cast<sig_atomic_t>(length);
}

}  // namespace platform::terminal
