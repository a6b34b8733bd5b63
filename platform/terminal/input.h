// Keys from a byte source (standard input in raw mode): read when a key is wanted, decoded into PC
// key codes and held until taken. Input reads and decodes only: what a resize, a continue or a
// hang-up means is for the session to act on, and nothing here draws or ends the program.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.h"
#include "platform/terminal/key_reader.h"

namespace platform::terminal {

struct InputState {
  int source = STDIN_FILENO;  // where the bytes come from
  KeyReader reader;
  std::deque<PcKey> typeAhead;  // the keys decoded and not taken yet, kTypeAheadLimit at most
  bool hungUp = false;          // the source went away
};

// Keys read ahead beyond this many are lost, so that a flood cannot grow the store.
inline constexpr std::size_t kTypeAheadLimit = 15;

// What ended a wait for input.
enum class InputEvent : std::uint8_t {
  kNothing,  // the time ran out
  kBytes,    // bytes came and were taken in
  kWoken,    // the wake pipe was written (a signal handler: resize, continue)
  kHangUp,   // the source went away
};

// Waits up to timeoutMs (-1: without limit) in one poll for input on the source and on wake (-1
// for none) and takes in what came, at the time it came. Where readKeys is false only wake is
// waited for.
InputEvent WaitForInput(InputState& input, int wake, int timeoutMs, bool readKeys);
// Takes in what is waiting now without blocking; a flood is read for a bounded number of reads.
// False when the source went away.
bool DrainInput(InputState& input);
// The keys whose run has ended by nowMs (a key typed alone), and what waited long enough (a
// lone Esc), go to the type-ahead.
void SettleKeys(InputState& input, double nowMs);
// The next key of the type-ahead, if any.
std::optional<PcKey> TakeKey(InputState& input);
// Drops every key that is waiting; the keys of a run that is still coming are dropped with it,
// and the start of a sequence whose rest has not come yet stays with the decoder.
void DropKeys(InputState& input, double nowMs);
// When SettleKeys next settles something, as a poll timeout from nowMs (-1: nothing waits).
int SettleTimeoutMs(const InputState& input, double nowMs);
// The key sequences the terminal description names take precedence over the built-in forms.
void RegisterTerminfoKeys(InputState& input);
// The monotonic clock in milliseconds.
double NowMs();

}  // namespace platform::terminal
