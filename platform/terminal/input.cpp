#include "platform/terminal/input.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace platform::terminal {
namespace {

using Skip = KeyDecoder::Skip;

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

// Tells once that keys were dropped, until the run is dropped before a call of the key reader.
void TellDrop(KeyReader& reader, std::vector<PcKey>& keys) {
  if (reader.dropTold) return;
  keys.push_back(kKeysDropped);
  reader.dropTold = true;
}

// Takes the keys that settled into the open run. While the run holds only keys that may act at
// once, they wait to be given one a read; any other key is the run's one key while it stays
// alone. A key that can no longer be given is dropped, and the drop is told.
void TakeRunKeys(KeyReader& reader, const std::vector<PcKey>& settled, std::vector<PcKey>& keys) {
  for (const PcKey& key : settled) {
    if (++reader.runKeys == 1) reader.runKey = key;
    if (!reader.cursorKeysAtOnce || !ActsAtOnceWhereArrowsMove(key)) reader.runMoves = false;
    if (reader.runDropped || (!reader.runMoves && reader.runKeys > 1)) {
      TellDrop(reader, keys);
    } else if (reader.runMoves && reader.movesWaiting++ == 0) {
      reader.firstMove = key;
    }
  }
}

// True while the open run holds one key that is still to be given when the run ends.
bool RunKeyWaits(const KeyReader& reader) {
  return reader.runOpen && reader.runKeys == 1 && !reader.runDropped && !reader.runKeyTaken;
}

// Gives the first of the keys that may act at once and came since the last one given, and drops
// the others (the repeats of a held arrow that one read brought), once nothing of a further key
// has begun after them.
void GiveMoveAtOnce(KeyReader& reader, std::vector<PcKey>& keys) {
  const KeyDecoder& decoder = reader.decoder;
  if (reader.movesWaiting == 0 || !reader.runMoves || reader.runDropped || WaitsForRest(decoder) ||
      decoder.pasting) {
    return;
  }
  keys.push_back(reader.firstMove);
  reader.movesWaiting = 0;
  reader.runKeyTaken = true;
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

void ReadTime(KeyReader& reader, double nowMs, std::vector<PcKey>& keys) {
  KeyDecoder& decoder = reader.decoder;
  std::vector<PcKey> settled;
  if (WaitsForRest(decoder) && !decoder.pasting && nowMs >= reader.pendingSinceMs + kEscapeWaitMs) {
    DecodeTimeout(decoder, settled);
    // The wait for the late rest begins when the wait ran out, which may be before now.
    if (decoder.late || decoder.skipping != Skip::kNothing)
      reader.lateSinceMs = reader.pendingSinceMs + kEscapeWaitMs;
  }
  if ((decoder.late || (decoder.pending.empty() && decoder.skipping != Skip::kNothing)) &&
      nowMs >= reader.lateSinceMs + kLateRestMs) {
    DecodeTimeout(decoder, settled);
  }
  if (decoder.pasting && nowMs >= reader.lastBytesMs + kPasteQuietMs) {
    DecodeTimeout(decoder, settled);
    decoder.pending.clear();
  }
  TakeRunKeys(reader, settled, keys);
  GiveMoveAtOnce(reader, keys);
  if (reader.runOpen && !WaitsForRest(decoder) && !decoder.pasting &&
      nowMs >= reader.lastBytesMs + kRunGapMs) {
    if (RunKeyWaits(reader)) keys.push_back(reader.runKey);
    reader.runOpen = false;
  }
}

void ReadBytes(KeyReader& reader, std::string_view bytes, double nowMs, std::vector<PcKey>& keys) {
  ReadTime(reader, nowMs, keys);
  KeyDecoder& decoder = reader.decoder;
  if (!reader.runOpen) {
    reader.runOpen = true;
    reader.runKeys = 0;
    reader.runDropped = false;
    reader.runKeyTaken = false;
    reader.runMoves = true;
    reader.movesWaiting = 0;
    reader.dropTold = false;
  }
  const bool wasWaiting = WaitsForRest(decoder);
  const bool wasSkipping = decoder.skipping != Skip::kNothing;
  std::vector<PcKey>& got = reader.decoded;
  got.clear();
  DecodeBytes(decoder, bytes, got);
  if (WaitsForRest(decoder) && (!wasWaiting || !got.empty())) reader.pendingSinceMs = nowMs;
  if (!wasSkipping && decoder.skipping != Skip::kNothing) reader.lateSinceMs = nowMs;
  if (decoder.pasteBegan) {
    reader.runDropped = true;
    TellDrop(reader, keys);
  }
  decoder.pasteBegan = false;
  TakeRunKeys(reader, got, keys);
  reader.lastBytesMs = nowMs;
  GiveMoveAtOnce(reader, keys);
}

double ReaderDeadline(const KeyReader& reader) {
  const KeyDecoder& decoder = reader.decoder;
  double deadline = std::numeric_limits<double>::infinity();
  if (decoder.pasting) {
    deadline = reader.lastBytesMs + kPasteQuietMs;
  } else if (WaitsForRest(decoder)) {
    deadline = reader.pendingSinceMs + kEscapeWaitMs;
  } else {
    if (decoder.late || decoder.skipping != Skip::kNothing)
      deadline = reader.lateSinceMs + kLateRestMs;
    if (RunKeyWaits(reader)) deadline = std::min(deadline, reader.lastBytesMs + kRunGapMs);
  }
  return deadline;
}

void DropRun(KeyReader& reader) {
  reader.movesWaiting = 0;
  reader.dropTold = false;
  if (reader.runKeys == 0) return;
  if (reader.runMoves) {
    reader.runKeyTaken = true;
  } else {
    reader.runDropped = true;
  }
}

}  // namespace platform::terminal
