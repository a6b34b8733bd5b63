// The keyboard as the key reader sees it.
#pragma once

#include <string>

namespace platform {

// Extended PC key codes: the second byte of a two-byte key (code 0 first).
enum PcKeyCode : int {
  kKeyAltQ = 16,
  kKeyShiftTab = 15,
  kKeyF1 = 59,
  kKeyF10 = 68,
  kKeyHome = 71,
  kKeyUp = 72,
  kKeyPageUp = 73,
  kKeyLeft = 75,
  kKeyRight = 77,
  kKeyEnd = 79,
  kKeyDown = 80,
  kKeyPageDown = 81,
  kKeyInsert = 82,
  kKeyDelete = 83,
  kKeyCtrlLeft = 115,
  kKeyCtrlRight = 116,
  kKeyCtrlEnd = 117,
  kKeyCtrlPageDown = 118,
  kKeyCtrlHome = 119,
  kKeyCtrlPageUp = 132,
  kKeyF11 = 133,
  kKeyF12 = 134,
};

// Ordinary keys by their character code.
enum PcCharCode : char {
  kCharBackspace = 8,
  kCharTab = 9,
  kCharEnter = 13,
  kCharEsc = 27,
};

// The two-byte form PollKey returns for an extended key.
inline std::string ExtendedKey(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

// Returns at once: empty when no key is waiting, one character for an ordinary key, or code 0
// followed by the extended code for an extended key.
std::string PollKey();
// Drops every key that is waiting now (the type-ahead store). Returns at once.
void DiscardTypeAhead();
// Waits without spinning until PollKey has a key to give.
void WaitForKey();
// Clears the NumLock state so that the keypad sends arrows. A terminal has no NumLock state the
// program could change: the terminal host does nothing here.
void ReleaseNumLock();

}  // namespace platform
