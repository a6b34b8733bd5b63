// The decoder that turns the bytes a terminal sends into PC key codes. It is pure: it is fed bytes
// and told when a wait ran out (or, through KeyReader, the time the bytes came), and never reads a
// terminal itself, so that tests can drive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/devices/keyboard.h"

namespace platform::terminal {

using platform::PcKey;

struct KeyDecoder {
  std::string pending;  // the start of a sequence that is not complete yet
  // pending is the head of a sequence whose wait ran out (DecodeTimeout): the rest, when it comes,
  // completes the sequence and is dropped with it, so that no tail of a split key is a key.
  bool late = false;
  // What the rest of an over-long sequence is, once its start has been dropped: its remaining
  // bytes are dropped as they arrive, up to and including its final byte.
  enum class Skip : std::uint8_t { kNothing, kControlSequence, kSs3Sequence };
  Skip skipping = Skip::kNothing;
  // Inside a bracketed paste (from Esc [ 200 ~ to Esc [ 201 ~): every byte up to its end is
  // dropped. pasteBegan is set at each start, for KeyReader to see.
  bool pasting = false;
  bool pasteBegan = false;
  // Sequences the terminal description names (from terminfo), tried before the built-in forms.
  std::vector<std::pair<std::string, PcKey>> known;
};

// Registers a sequence that stands for key. Only sequences that start with Esc and have more
// than one byte are taken: a single control byte keeps its meaning as a control key.
void AddKeySequence(KeyDecoder& decoder, std::string_view sequence, const PcKey& key);
// Feeds what the terminal sent and appends every key it completes to keys, in order. The start
// of an unfinished sequence stays pending until more bytes or DecodeTimeout settle it. Sequences
// the decoder does not know, and sequences too long to be keys, are dropped whole. The keys do
// not depend on how the bytes are split between calls, as long as no timeout falls between them.
void DecodeBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<PcKey>& keys);
// No more bytes came in time: a pending lone Esc is the Esc key, Esc and one character other than
// "[" and "O" an Alt key, a lone meta byte of q (0xF1, 0xD1) Alt-Q. The start of a control
// sequence (Esc [ or Esc O and what came after them) is no key. It and a lone Esc stay pending as
// a late head: a later "[" or "O" after the Esc, and whatever the control sequence's rest then
// is, are dropped with it. Anything else pending is dropped. Called again, it drops a late head
// or ends the skipping of an over-long sequence's rest; inside a bracketed paste, it ends the
// paste.
void DecodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& keys);
// True while the decoder waits for the rest of a sequence within the wait for an Esc, which
// DecodeTimeout then settles.
inline bool WaitsForRest(const KeyDecoder& decoder) {
  return !decoder.pending.empty() && !decoder.late;
}
// True while the decoder waits for anything: the rest of a sequence, or the late rest of one
// whose wait ran out, which a second DecodeTimeout drops.
inline bool DecoderPending(const KeyDecoder& decoder) {
  return !decoder.pending.empty() || decoder.skipping != KeyDecoder::Skip::kNothing;
}

}  // namespace platform::terminal
