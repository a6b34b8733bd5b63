#include "platform/terminal/input.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/session.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {
namespace {

// The PC's type-ahead store held 15 keys; further keys were lost.
constexpr std::size_t kTypeAheadLimit = 15;
// How often a program that runs in the background looks whether it is in the foreground again.
constexpr int kBackgroundCheckMs = 100;
// Reads that emptying the type-ahead makes at most, so that a flood cannot hold it.
constexpr int kDiscardReads = 256;

InputState& input = session.input;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Raw input while a key is read before the screen session exists (the error report of a missing
// description file); the old modes come back at the end of the scope, or from the signal handler
// when a signal ends the program first.
struct TemporaryRawInput {
  bool changed = SaveTerminalModes();
  TemporaryRawInput() {
    if (changed) EnterRawMode();
  }
  ~TemporaryRawInput() {
    if (changed) RestoreTerminalModes();
  }
  TemporaryRawInput(const TemporaryRawInput&) = delete;
  TemporaryRawInput& operator=(const TemporaryRawInput&) = delete;
};

void QueueKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (session.screen.tooSmall) {
      // While the size notice shows, the editor sees no key; Alt-Q still ends the program.
      if (key == ExtendedKey(kKeyAltQ)) QuitWithAltQ();
      continue;
    }
    if (input.typeAhead.size() < kTypeAheadLimit) input.typeAhead.push_back(key);
  }
}

void TakeBytes(std::string_view bytes) {
  std::vector<std::string> keys;
  ReadBytes(input.reader, bytes, NowMs(), keys);
  QueueKeys(keys);
}

// The keys whose run has ended (a key typed alone), and what waited long enough (a lone Esc).
void SettleKeys() {
  std::vector<std::string> keys;
  ReadTime(input.reader, NowMs(), keys);
  QueueKeys(keys);
}

// Waits up to timeoutMs (-1: without limit) for input or a resize and takes in what came; true
// when bytes came. A terminal that went away ends the program as a hangup does. A continue and a
// resize are handled before the keys, so that keys typed after them act. In the background no
// key is read (the read would stop the program while the shell has the terminal): the wait is
// for the continue that brings it to the foreground.
bool ReadInput(int timeoutMs) {
  const int wake = session.signals.wakePipe[0];
  const bool readKeys = !session.screen.background || wake < 0;
  pollfd fds[2] = {{wake, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  pollfd* first = wake >= 0 ? &fds[0] : &fds[1];
  const nfds_t count = (wake >= 0 ? nfds_t{1} : nfds_t{0}) + (readKeys ? nfds_t{1} : nfds_t{0});
  const int ready = poll(first, count, timeoutMs);
  if (ready > 0 && wake >= 0 && (fds[0].revents & POLLIN)) {
    char drain[64];
    while (read(wake, drain, sizeof drain) > 0) {
    }
  }
  if ((session.signals.continued != 0 || session.screen.background) && session.screen.active) {
    session.signals.continued = 0;
    HandleContinue();
  }
  char bytes[4096];
  ssize_t got = 0;
  if (ready > 0 && readKeys && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) input.hungUp = true;
  }
  if (input.hungUp) throw ProgramExit{128 + SIGHUP};
  if (session.signals.resized != 0 && session.screen.active && !session.screen.background) {
    session.signals.resized = 0;
    HandleResize();
  }
  if (got <= 0) return false;
  TakeBytes(std::string_view(bytes, static_cast<std::size_t>(got)));
  return true;
}

// Reads what is waiting now, in raw mode also before the screen session.
bool ReadWaiting(int timeoutMs) {
  if (session.screen.active) return ReadInput(timeoutMs);
  TemporaryRawInput raw;
  return ReadInput(timeoutMs);
}

}  // namespace

bool SaveTerminalModes() {
  InstallSignals();
  termios modes{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  SaveModes(modes);
  return true;
}

void EnterRawMode() {
  termios raw = session.signals.savedModes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void RestoreTerminalModes() {
  if (session.signals.modesChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &session.signals.savedModes);
  }
  ForgetModes();
}

void RegisterTerminfoKeys() {
  struct KeyCap {
    const char* name;
    int code;
  };
  static constexpr KeyCap kCaps[] = {
      {"kcuu1", kKeyUp},         {"kcud1", kKeyDown},        {"kcub1", kKeyLeft},
      {"kcuf1", kKeyRight},      {"khome", kKeyHome},        {"kend", kKeyEnd},
      {"kpp", kKeyPageUp},       {"knp", kKeyPageDown},      {"kich1", kKeyInsert},
      {"kdch1", kKeyDelete},     {"kcbt", kKeyShiftTab},     {"kf1", kKeyF1},
      {"kf2", kKeyF1 + 1},       {"kf3", kKeyF1 + 2},        {"kf4", kKeyF1 + 3},
      {"kf5", kKeyF1 + 4},       {"kf6", kKeyF1 + 5},        {"kf7", kKeyF1 + 6},
      {"kf8", kKeyF1 + 7},       {"kf9", kKeyF1 + 8},        {"kf10", kKeyF10},
      {"kf11", kKeyF11},         {"kf12", kKeyF12},          {"kLFT5", kKeyCtrlLeft},
      {"kRIT5", kKeyCtrlRight},  {"kHOM5", kKeyCtrlHome},    {"kEND5", kKeyCtrlEnd},
      {"kPRV5", kKeyCtrlPageUp}, {"kNXT5", kKeyCtrlPageDown}};
  for (const KeyCap& cap : kCaps) {
    const std::string sequence = TerminfoString(cap.name);
    if (!sequence.empty()) AddKeySequence(input.reader.decoder, sequence, ExtendedKey(cap.code));
  }
  const std::string enter = TerminfoString("kent");
  if (!enter.empty()) AddKeySequence(input.reader.decoder, enter, "\r");
}

std::string TakeKey() {
  ReadWaiting(0);
  SettleKeys();
  if (input.typeAhead.empty()) return {};
  std::string key = input.typeAhead.front();
  input.typeAhead.pop_front();
  return key;
}

void DiscardKeys() {
  // The keys of a run that is still coming are dropped with it, however long it goes on; the
  // start of a sequence whose rest has not come yet stays with the decoder: its rest would
  // otherwise be taken as keys of its own.
  for (int reads = 0; reads < kDiscardReads && ReadWaiting(0); ++reads) {
  }
  SettleKeys();
  DropRun(input.reader);
  input.typeAhead.clear();
}

void AwaitKey() {
  for (;;) {
    SettleKeys();
    if (!input.typeAhead.empty()) return;
    int timeoutMs = -1;
    const double deadline = ReaderDeadline(input.reader);
    if (deadline != std::numeric_limits<double>::infinity()) {
      timeoutMs = static_cast<int>(std::clamp(std::ceil(deadline - NowMs()), 0.0, 60000.0));
    }
    // A shell brings a job that runs in the background to the foreground without a signal: the
    // program looks again now and then.
    if (session.screen.background)
      timeoutMs = timeoutMs < 0 ? kBackgroundCheckMs : std::min(timeoutMs, kBackgroundCheckMs);
    ReadWaiting(timeoutMs);
  }
}

}  // namespace platform::terminal
