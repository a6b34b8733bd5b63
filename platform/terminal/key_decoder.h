// The decoder that turns the bytes a terminal sends into PC key codes. It is pure: it is fed bytes
// and told when a wait ran out (or, through KeyReader, the time the bytes came), and never reads a
// terminal itself, so that tests can drive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::terminal {

// A key in the form PollKey returns it: one character, or code 0 and the extended code.
using PcKey = std::string;

struct KeyDecoder {
  std::string pending;  // the start of a sequence that is not complete yet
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
// No more bytes came in time: a pending lone Esc is the Esc key, Esc and one character an Alt
// key, a lone meta byte of q (0xF1, 0xD1) Alt-Q, and anything else pending is dropped; the start
// of a control sequence that has bytes after Esc [ or Esc O is dropped with its rest, which is
// skipped when it comes late. Called with nothing pending, it ends such skipping; inside a
// bracketed paste, it ends the paste.
void DecodeTimeout(KeyDecoder& decoder, std::vector<PcKey>& keys);
// True while the decoder waits for the rest of a sequence, which DecodeTimeout then settles.
inline bool DecoderPending(const KeyDecoder& decoder) {
  return !decoder.pending.empty() || decoder.skipping != KeyDecoder::Skip::kNothing;
}

// The waits of KeyReader, in milliseconds.
// A lone Esc is settled this long after it came when nothing follows it.
inline constexpr double kEscapeWaitMs = 40;
// Input with gaps shorter than this is one run. A paste through a pseudo-terminal arrives in one
// read or in pieces a millisecond or two apart, and tmux or a slow link may space its pieces
// 10 ms apart; a key held down repeats 25 to 40 times a second (25-40 ms apart), and even fast
// typing leaves 30 ms or more between keys. 15 ms lies between the two, with room both sides.
inline constexpr double kRunGapMs = 15;
// The rest of a sequence whose start waited out kEscapeWaitMs is dropped when it comes within
// this time: a link that splits a key delays its end by far less, and the bound keeps a sequence
// that never ends from taking the keys typed after it.
inline constexpr double kLateRestMs = 1000;
// A bracketed paste whose end marker does not come ends after this much quiet, so that a
// terminal that loses the marker gives the keyboard back.
inline constexpr double kPasteQuietMs = 1000;

// Keys as a person types them: the decoder, fed with the time each read came. A run of input
// (bytes with no gap of kRunGapMs between them) that holds exactly one key gives that key once it
// has ended; a run of more keys, or one with a bracketed paste in it, is a paste or a flood and
// is dropped whole, however long it goes on and however it is split into reads.
struct KeyReader {
  KeyDecoder decoder;
  double lastBytesMs = 0;     // when the last read came
  double pendingSinceMs = 0;  // when the decoder began to hold an unfinished sequence
  double skipSinceMs = 0;     // when the decoder began to skip the rest of a sequence
  bool runOpen = false;
  int runKeys = 0;
  PcKey runKey;  // the run's first key
  bool runDropped = false;
};

// Takes bytes that came at nowMs (after settling what waited long enough before them) and
// appends the keys that settled to keys.
void ReadBytes(KeyReader& reader, std::string_view bytes, double nowMs, std::vector<PcKey>& keys);
// Time has come to nowMs: appends the keys that settled by then.
void ReadTime(KeyReader& reader, double nowMs, std::vector<PcKey>& keys);
// When ReadTime next settles something; infinity when nothing waits.
double ReaderDeadline(const KeyReader& reader);
// The keys of the run still open are dropped (the run goes on); the start of a sequence whose rest
// has not come stays, so that its rest is not taken as keys of its own.
void DropRun(KeyReader& reader);

}  // namespace platform::terminal
