// Keys from the terminal: standard input read in raw mode when a key is wanted, decoded into PC
// key codes, and held in a type-ahead store of 15 keys. Waiting blocks in poll(), which a resize
// or a continue after a stop also ends; a lone Esc is told from the start of a sequence by a
// short wait.
#pragma once

#include <string>

namespace platform::terminal {

// Records the terminal's modes for the signal handlers, which from then on give them back; false
// where standard input has none (not a terminal).
bool SaveTerminalModes();
// Raw input (non-canonical, no echo, no signals or flow control from keys, CR as typed) from the
// saved modes; RestoreTerminalModes gives the saved ones back.
void EnterRawMode();
void RestoreTerminalModes();
// The key sequences the terminal description names take precedence over the built-in forms.
void RegisterTerminfoKeys();
// A key that is waiting, or an empty text. Returns at once.
std::string TakeKey();
// Drops every key that is waiting now; the start of a sequence whose rest has not come yet stays.
void DiscardKeys();
// Waits until TakeKey has a key to give.
void AwaitKey();

}  // namespace platform::terminal
