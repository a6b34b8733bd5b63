// Keys from a byte source (standard input in raw mode): polled for and read when a key is wanted,
// and fed with the time they came to the key reader, which decodes them and takes them as a person
// types them (a run of input that holds more than one key, a paste or a flood, is dropped whole).
// Input polls, reads and keeps the keys read ahead: what a resize, a continue or a hang-up means
// is for the session to act on, and nothing here draws or ends the program.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/devices/keyboard.h"
#include "platform/terminal/key_reader.h"

namespace platform::terminal {

struct InputState {
  int source = STDIN_FILENO;  // where the bytes come from
  KeyReader reader;
  std::vector<PcKey> settled;   // the keys a read or the time settled, before the type-ahead
  std::deque<PcKey> typeAhead;  // the keys decoded and not taken yet, kTypeAheadLimit at most
  bool hungUp = false;          // the source went away
};

// Keys read ahead beyond this many are lost, so that a flood cannot grow the store.
inline constexpr std::size_t kTypeAheadLimit = 15;

// What NextInput brought.
enum class InputEvent : std::uint8_t {
  kKey,      // a key, in InputResult::key
  kNothing,  // the wait ran out, or bytes came that settle no key yet
  kWoken,    // the wake pipe was written (a signal handler: resize, continue)
  kHangUp,   // the source went away
};
struct InputResult {
  InputEvent event = InputEvent::kNothing;
  PcKey key;
};

// Drops the keys typed so far: what is waiting is read without blocking (a flood for a bounded
// number of reads) and dropped with the run it belongs to; the start of a sequence whose rest has
// not come yet stays with the decoder. False when the source went away.
bool DropTypedKeys(InputState& input);
// The next key that has settled; where none has, one wait in poll for input on the source and on
// wake (-1 for none), until the next key can settle or, where capMs >= 0, capMs at most, and what
// came is taken in at the time it came. Where readKeys is false only wake is waited for.
InputResult NextInput(InputState& input, int wake, bool readKeys, int capMs);
// The monotonic clock in milliseconds.
double NowMs();

}  // namespace platform::terminal
