/*
 * Counts the keys the decoder completes in each run of input and hands one over only when its run
 * closes. ReadBytes first lets ReadTime settle what is due, then decodes and counts; ReadTime
 * applies the waits and closes runs. ReaderDeadline mirrors ReadTime's conditions, so the two must
 * change together.
 */
#include "platform/terminal/key_reader.h"

#include <algorithm>
#include <limits>

namespace platform::terminal {

using Skip = KeyDecoder::Skip;

void ReadTime(KeyReader& reader, double nowMs, std::vector<PcKey>& keys) {
  KeyDecoder& decoder = reader.decoder;
  std::vector<PcKey> settled;
  if (!decoder.pending.empty() && !decoder.pasting &&
      nowMs >= reader.pendingSinceMs + kEscapeWaitMs) {
    DecodeTimeout(decoder, settled);
    // Skipping begins when the wait ran out, which may be before now.
    if (decoder.skipping != Skip::kNothing)
      reader.skipSinceMs = reader.pendingSinceMs + kEscapeWaitMs;
  }
  if (decoder.pending.empty() && decoder.skipping != Skip::kNothing &&
      nowMs >= reader.skipSinceMs + kLateRestMs) {
    DecodeTimeout(decoder, settled);
  }
  if (decoder.pasting && nowMs >= reader.lastBytesMs + kPasteQuietMs) {
    DecodeTimeout(decoder, settled);
    // Half an end marker may still be held here; it must not join the next keys typed.
    decoder.pending.clear();
  }
  for (const PcKey& key : settled) {
    if (++reader.runKeys == 1) reader.runKey = key;
  }
  // An unfinished sequence holds the run open: a lone Esc read at 0 settles at 40, is counted
  // above and given in this same call.
  if (reader.runOpen && decoder.pending.empty() && !decoder.pasting &&
      nowMs >= reader.lastBytesMs + kRunGapMs) {
    reader.runOpen = false;
    if (reader.runKeys == 1 && !reader.runDropped) keys.push_back(reader.runKey);
  }
}

void ReadBytes(KeyReader& reader, std::string_view bytes, double nowMs, std::vector<PcKey>& keys) {
  ReadTime(reader, nowMs, keys);
  KeyDecoder& decoder = reader.decoder;
  if (!reader.runOpen) {
    reader.runOpen = true;
    reader.runKeys = 0;
    reader.runDropped = false;
  }
  const bool wasPending = !decoder.pending.empty();
  const bool wasSkipping = decoder.skipping != Skip::kNothing;
  std::vector<PcKey> got;
  DecodeBytes(decoder, bytes, got);
  // If a key was completed, what is pending now is a new start; otherwise the old time stands, so
  // Esc at 0 and [ at 10 still run out at 40.
  if (!decoder.pending.empty() && (!wasPending || !got.empty())) reader.pendingSinceMs = nowMs;
  if (!wasSkipping && decoder.skipping != Skip::kNothing) reader.skipSinceMs = nowMs;
  if (decoder.pasteBegan) reader.runDropped = true;
  decoder.pasteBegan = false;
  for (const PcKey& key : got) {
    if (++reader.runKeys == 1) reader.runKey = key;
  }
  reader.lastBytesMs = nowMs;
}

double ReaderDeadline(const KeyReader& reader) {
  const KeyDecoder& decoder = reader.decoder;
  double deadline = std::numeric_limits<double>::infinity();
  if (decoder.pasting) {
    deadline = reader.lastBytesMs + kPasteQuietMs;
  } else if (!decoder.pending.empty()) {
    deadline = reader.pendingSinceMs + kEscapeWaitMs;
  } else {
    if (decoder.skipping != Skip::kNothing) deadline = reader.skipSinceMs + kLateRestMs;
    if (reader.runOpen) deadline = std::min(deadline, reader.lastBytesMs + kRunGapMs);
  }
  return deadline;
}

void DropRun(KeyReader& reader) {
  // With no key counted yet, the run stays unmarked, so a sequence still pending can give its key.
  if (reader.runKeys > 0) reader.runDropped = true;
}

}  // namespace platform::terminal
