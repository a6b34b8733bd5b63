// The key reader: keys as a person types them, from the bytes the terminal sent and the times they
// came. It is pure, as the decoder is: the host reads the bytes and the clock and feeds them in,
// so that tests drive it with times of their own.
#pragma once

#include <string_view>
#include <vector>

#include "platform/devices/keyboard.h"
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
// this time after the wait ran out: a link that stalls in the middle of a key may deliver its end
// a second or more later, and the bound keeps a sequence that never ends from taking the keys
// typed after it for longer than this.
inline constexpr double kLateRestMs = 2000;
// A bracketed paste whose end marker does not come ends after this much quiet, so that a
// terminal that loses the marker gives the keyboard back.
inline constexpr double kPasteQuietMs = 1000;

// Keys as a person types them: the decoder, fed with the time each read came. A run of input
// (bytes with no gap of kRunGapMs between them) that holds exactly one key gives that key once it
// has ended; a run of more keys, or one with a bracketed paste in it, is a paste or a flood and
// is dropped whole, however long it goes on and however it is split into reads. Where
// cursorKeysAtOnce is set, a run that holds only arrows and Alt-Q gives the first key of each
// read at once and drops the rest of that read, so that a held arrow moves at any repeat rate;
// a run that holds anything else is dropped whole all the same (platform::CursorKeys). Where keys
// are dropped, platform::kKeysDropped is given once, after the keys given before them.
struct KeyReader {
  KeyDecoder decoder;
  double lastBytesMs = 0;     // when the last read came
  double pendingSinceMs = 0;  // when the decoder began to hold an unfinished sequence
  double lateSinceMs = 0;     // when the decoder began to wait for the late rest of a sequence
  bool runOpen = false;
  int runKeys = 0;
  PcKey runKey;              // the run's first key
  bool runDropped = false;   // a paste, or keys that came before the key reader was called
  bool runKeyTaken = false;  // the run's first key was given at once, or dropped before the call
  bool runMoves = true;      // every key of the run so far may act at once
  int movesWaiting = 0;      // the keys that may act at once, settled since one was given
  PcKey firstMove;           // the first of them
  bool dropTold = false;     // kKeysDropped was given since the run began or was dropped
  bool cursorKeysAtOnce = false;
  std::vector<PcKey> decoded;  // the keys of the last read, kept so that reading allocates once
};

// Takes bytes that came at nowMs (after settling what waited long enough before them) and
// appends the keys that settled to keys.
void ReadBytes(KeyReader& reader, std::string_view bytes, double nowMs, std::vector<PcKey>& keys);
// Time has come to nowMs: appends the keys that settled by then.
void ReadTime(KeyReader& reader, double nowMs, std::vector<PcKey>& keys);
// When ReadTime next settles something; infinity when nothing waits (a run whose key was given
// at once, or that is dropped, ends when the next bytes come after the gap).
double ReaderDeadline(const KeyReader& reader);
// The keys of the run still open are dropped, silently (they came before the key reader was
// called). A run of arrows goes on giving the first key of each later read at once; any other run
// goes on being dropped. The start of a sequence whose rest has not come stays, so that its rest
// is not taken as keys of its own.
void DropRun(KeyReader& reader);

}  // namespace platform::terminal
