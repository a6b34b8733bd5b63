#include "platform/terminal/input.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// A lone Esc is settled this long after it came when nothing follows it.
constexpr int kEscapeWaitMs = 40;
// The PC's type-ahead store held 15 keys; further keys were lost.
constexpr std::size_t kTypeAheadLimit = 15;
// Reads of 256 bytes at most that emptying the type-ahead makes, so that a flood cannot hold it.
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
  const bool wasPending = DecoderPending(input.decoder);
  DecodeBytes(input.decoder, bytes, keys);
  if (DecoderPending(input.decoder) && (!wasPending || !keys.empty())) input.pendingSince = NowMs();
  QueueKeys(keys);
}

// An unfinished sequence that waited long enough is taken as typed (a lone Esc, an Alt key).
void SettleEscape() {
  if (!DecoderPending(input.decoder) || NowMs() - input.pendingSince < kEscapeWaitMs) return;
  std::vector<std::string> keys;
  DecodeTimeout(input.decoder, keys);
  QueueKeys(keys);
}

// Waits up to timeoutMs (-1: without limit) for input or a resize and takes in what came; true
// when bytes came. A terminal that went away ends the program as a hangup does. A resize is
// handled before the keys, so that keys typed after the terminal grew act.
bool ReadInput(int timeoutMs) {
  const int wake = session.signals.wakePipe[0];
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
  const nfds_t count = wake >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  if (ready > 0 && count == 2 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(wake, drain, sizeof drain) > 0) {
    }
  }
  char bytes[256];
  ssize_t got = 0;
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) input.hungUp = true;
  }
  if (input.hungUp) throw ProgramExit{128 + SIGHUP};
  if (session.signals.resized != 0 && session.screen.active) {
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
    if (!sequence.empty()) AddKeySequence(input.decoder, sequence, ExtendedKey(cap.code));
  }
  const std::string enter = TerminfoString("kent");
  if (!enter.empty()) AddKeySequence(input.decoder, enter, "\r");
}

std::string TakeKey() {
  ReadWaiting(0);
  SettleEscape();
  if (input.typeAhead.empty()) return {};
  std::string key = input.typeAhead.front();
  input.typeAhead.pop_front();
  return key;
}

void DiscardKeys() {
  // The start of a sequence whose rest has not come yet stays with the decoder: its rest would
  // otherwise be taken as keys of its own.
  for (int reads = 0; reads < kDiscardReads && ReadWaiting(0); ++reads) {
  }
  SettleEscape();
  input.typeAhead.clear();
}

void AwaitKey() {
  for (;;) {
    SettleEscape();
    if (!input.typeAhead.empty()) return;
    int timeoutMs = -1;
    if (DecoderPending(input.decoder)) {
      timeoutMs = std::max(0, static_cast<int>(input.pendingSince + kEscapeWaitMs - NowMs()) + 1);
    }
    ReadWaiting(timeoutMs);
  }
}

}  // namespace platform::terminal
