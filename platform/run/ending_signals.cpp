// The signals that end the program and are no crash, and the critical section that holds them
// back while a byte is written and synced.
#include "platform/run/ending_signals.h"

#include <initializer_list>

namespace platform {
namespace {

// Open from BeginCritical to EndCritical; nothing else resets it.
struct CriticalSection {
  bool active = false;
  sigset_t maskBefore{};  // the signal mask to restore when it ends
};

CriticalSection critical;

}  // namespace

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU,
                     SIGVTALRM, SIGPROF, SIGIO}) {
    sigaddset(&set, signal);
  }
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
#endif
  return set;
}

void BeginCritical() {
  if (critical.active) return;
  const sigset_t ending = EndingSignals();
  sigprocmask(SIG_BLOCK, &ending, &critical.maskBefore);
  critical.active = true;
}

void EndCritical() {
  if (!critical.active) return;
  critical.active = false;
  // A signal that came in the meantime is delivered here.
  sigprocmask(SIG_SETMASK, &critical.maskBefore, nullptr);
}

}  // namespace platform
