#include "platform/terminal/input.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/capabilities.h"

namespace platform::terminal {
namespace {

// Reads that draining makes at most, so that a flood cannot hold it.
constexpr int kDrainReads = 256;

void Queue(InputState& input, const std::vector<PcKey>& keys) {
  for (const PcKey& key : keys) {
    if (input.typeAhead.size() < kTypeAheadLimit) input.typeAhead.push_back(key);
  }
}

// Reads once from the source; false when nothing came. A read that finds the source gone marks
// the hang-up. The bytes are taken in at the time they were read: the run rule measures the gaps
// between reads.
bool ReadOnce(InputState& input) {
  char bytes[4096];
  const ssize_t got = read(input.source, bytes, sizeof bytes);
  if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) input.hungUp = true;
  if (got <= 0) return false;
  std::vector<PcKey> keys;
  ReadBytes(input.reader, std::string_view(bytes, static_cast<std::size_t>(got)), NowMs(), keys);
  Queue(input, keys);
  return true;
}

}  // namespace

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

InputEvent WaitForInput(InputState& input, int wake, int timeoutMs, bool readKeys) {
  pollfd fds[2] = {{wake, POLLIN, 0}, {input.source, POLLIN, 0}};
  pollfd* first = wake >= 0 ? &fds[0] : &fds[1];
  const nfds_t count = (wake >= 0 ? nfds_t{1} : nfds_t{0}) + (readKeys ? nfds_t{1} : nfds_t{0});
  const int ready = poll(first, count, timeoutMs);
  if (ready <= 0) return InputEvent::kNothing;
  bool woken = false;
  if (wake >= 0 && (fds[0].revents & POLLIN)) {
    char drain[64];
    while (read(wake, drain, sizeof drain) > 0) {
    }
    woken = true;
  }
  if (readKeys && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    const bool got = ReadOnce(input);
    if (input.hungUp) return InputEvent::kHangUp;
    if (got && !woken) return InputEvent::kBytes;
  }
  return woken ? InputEvent::kWoken : InputEvent::kNothing;
}

bool DrainInput(InputState& input) {
  for (int reads = 0; reads < kDrainReads; ++reads) {
    pollfd source = {input.source, POLLIN, 0};
    if (poll(&source, 1, 0) <= 0 || !ReadOnce(input)) break;
  }
  return !input.hungUp;
}

void SettleKeys(InputState& input, double nowMs) {
  std::vector<PcKey> keys;
  ReadTime(input.reader, nowMs, keys);
  Queue(input, keys);
}

std::optional<PcKey> TakeKey(InputState& input) {
  if (input.typeAhead.empty()) return std::nullopt;
  const PcKey key = input.typeAhead.front();
  input.typeAhead.pop_front();
  return key;
}

void DropKeys(InputState& input, double nowMs) {
  SettleKeys(input, nowMs);
  DropRun(input.reader);
  input.typeAhead.clear();
}

int SettleTimeoutMs(const InputState& input, double nowMs) {
  const double deadline = ReaderDeadline(input.reader);
  if (deadline == std::numeric_limits<double>::infinity()) return -1;
  return static_cast<int>(std::clamp(std::ceil(deadline - nowMs), 0.0, 60000.0));
}

void RegisterTerminfoKeys(InputState& input) {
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
  if (!enter.empty()) AddKeySequence(input.reader.decoder, enter, CharKey('\r'));
}

}  // namespace platform::terminal
