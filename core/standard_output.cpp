#include "core/standard_output.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/run/escape.h"

namespace core {

bool WriteToStdout(const std::string& text, int& error) {
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &before);
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = std::fflush(stdout) == 0;
  error = errno;
  sigaction(SIGPIPE, &before, nullptr);
  return written && flushed;
}

// A full disk or a closed pipe makes the status 1, not a silent 0. A reader that has gone (a pipe
// closed early) ends it quietly with that status.
int WriteStdout(const ProgramFacts& facts, const std::string& text) {
  int reason = 0;
  if (WriteToStdout(text, reason)) return 0;
  if (reason != EPIPE) {
    std::fprintf(stderr, "%s: write error: %s\n", std::string(facts.Name).c_str(),
                 platform::EscapeForTerminal(std::strerror(reason)).c_str());
  }
  return 1;
}

void TellOnStderr(const ProgramFacts& facts, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", std::string(facts.Name).c_str(), text.c_str());
}

}  // namespace core
