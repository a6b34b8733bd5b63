// The terminal's modes (termios) on standard input: saved for the signal handlers, which from
// then on give them back on any ending signal, raw input set from them, and given back.
#pragma once

namespace platform::terminal {

// Records the terminal's modes for the signal handlers; false where standard input has none
// (not a terminal).
bool SaveTerminalModes();
// Raw input (non-canonical, no echo, no signals or flow control from keys, CR as typed) from the
// saved modes; RestoreTerminalModes gives the saved ones back.
void EnterRawMode();
void RestoreTerminalModes();

// Raw input while a key is read before the screen session exists (the error report of a missing
// description file); the old modes come back at the end of the scope, or from the signal handler
// when a signal ends the program first.
struct TemporaryRawInput {
  bool changed = SaveTerminalModes();
  TemporaryRawInput() {
    if (changed) EnterRawMode();
  }
  ~TemporaryRawInput() {
    if (changed) RestoreTerminalModes();
  }
  TemporaryRawInput(const TemporaryRawInput&) = delete;
  TemporaryRawInput& operator=(const TemporaryRawInput&) = delete;
};

}  // namespace platform::terminal
