// Keys as a person types them: the key decoder fed with the time each read came, and a run of
// input that holds more than one key (a paste, a flood) dropped whole. Pure, as the decoder is.
#pragma once

#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace platform::terminal {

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
