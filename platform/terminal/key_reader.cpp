#include "platform/terminal/key_reader.h"

#include <algorithm>
#include <limits>

namespace platform::terminal {
namespace {

using Skip = KeyDecoder::Skip;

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
