#include "platform/terminal/input.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>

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
  input.settled.clear();
  ReadBytes(input.reader, std::string_view(bytes, static_cast<std::size_t>(got)), NowMs(),
            input.settled);
  Queue(input, input.settled);
  return true;
}

// The keys whose run has ended by now (a key typed alone), and what waited long enough (a lone
// Esc), go to the type-ahead. The clock is read only where something waits for it.
void SettleKeys(InputState& input) {
  if (ReaderDeadline(input.reader) == std::numeric_limits<double>::infinity()) return;
  input.settled.clear();
  ReadTime(input.reader, NowMs(), input.settled);
  Queue(input, input.settled);
}

PcKey TakeTypedAhead(InputState& input) {
  const PcKey key = input.typeAhead.front();
  input.typeAhead.pop_front();
  return key;
}

// How long to wait from now until the next key can settle, at most capMs where that is >= 0;
// -1 for without limit.
int WaitMs(const InputState& input, int capMs) {
  const double deadline = ReaderDeadline(input.reader);
  int timeoutMs = -1;
  if (deadline != std::numeric_limits<double>::infinity()) {
    timeoutMs = static_cast<int>(std::clamp(std::ceil(deadline - NowMs()), 0.0, 60000.0));
  }
  if (capMs >= 0) timeoutMs = timeoutMs < 0 ? capMs : std::min(timeoutMs, capMs);
  return timeoutMs;
}

}  // namespace

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool DropTypedKeys(InputState& input) {
  for (int reads = 0; reads < kDrainReads; ++reads) {
    pollfd source = {input.source, POLLIN, 0};
    if (poll(&source, 1, 0) <= 0 || !ReadOnce(input)) break;
  }
  SettleKeys(input);
  DropRun(input.reader);
  input.typeAhead.clear();
  return !input.hungUp;
}

InputResult NextInput(InputState& input, int wake, bool readKeys, int capMs) {
  SettleKeys(input);
  if (!input.typeAhead.empty()) return {InputEvent::kKey, TakeTypedAhead(input)};
  pollfd fds[2] = {{wake, POLLIN, 0}, {input.source, POLLIN, 0}};
  pollfd* first = wake >= 0 ? &fds[0] : &fds[1];
  const nfds_t count = (wake >= 0 ? nfds_t{1} : nfds_t{0}) + (readKeys ? nfds_t{1} : nfds_t{0});
  if (poll(first, count, WaitMs(input, capMs)) <= 0) return {};
  bool woken = false;
  if (wake >= 0 && (fds[0].revents & POLLIN)) {
    char drain[64];
    while (read(wake, drain, sizeof drain) > 0) {
    }
    woken = true;
  }
  if (readKeys && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    ReadOnce(input);
    if (input.hungUp) return {InputEvent::kHangUp, {}};
    // A key the read settled (an arrow given at once) is taken now, unless a signal came with
    // it: the session acts on that first.
    if (!woken && !input.typeAhead.empty()) return {InputEvent::kKey, TakeTypedAhead(input)};
  }
  return {woken ? InputEvent::kWoken : InputEvent::kNothing, {}};
}

}  // namespace platform::terminal
