// The keyboard as the key reader sees it: the seam to the host, one call per key.
#pragma once

#include <cstdint>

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
  // No key, and beyond the byte range of the codes: see kKeysDropped.
  kNoteKeysDropped = 256,
};

// Ordinary keys by their character code.
enum PcCharCode : char {
  kCharBackspace = 8,
  kCharTab = 9,
  kCharEnter = 13,
  kCharEsc = 27,
};

// One key press: an ordinary key by its character code (code page 437), or an extended key by
// its extended code.
struct PcKey {
  int code = 0;
  bool extended = false;
  bool operator==(const PcKey&) const = default;
};

constexpr PcKey ExtendedKey(int code) {
  return {code, true};
}
constexpr PcKey CharKey(char c) {
  return {static_cast<unsigned char>(c), false};
}

// The note ReadKey gives instead of a key where keys that came after the call were dropped as a
// paste or a flood (more than one key in a run of input), so that the caller can say so; the
// caller reads on for the next key. Given once for the keys dropped until the next call.
inline constexpr PcKey kKeysDropped = ExtendedKey(kNoteKeysDropped);

// What the cursor keys (the arrows) and Alt-Q do where the key is read. A key acts once its run
// of input has ended, so that a paste or a flood is dropped whole. Where the caller says the
// arrows only move (kOnlyMove: the grid and the pickers), the arrows and Alt-Q act at once: each
// read of input that holds only them gives its first key as it comes and drops the rest of that
// read (a held arrow repeats at any rate; three arrows in one read move once), while a run that
// holds any other key is still dropped whole. A move or the end of the program writes nothing. In
// value entry (kMayWrite) every key, the arrows too, waits for the end of its run.
enum class CursorKeys : std::uint8_t { kMayWrite, kOnlyMove };

// True for the keys that may act at once where the arrows only move.
constexpr bool ActsAtOnceWhereArrowsMove(const PcKey& key) {
  if (!key.extended) return false;
  switch (key.code) {
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight:
    case kKeyAltQ: return true;
    default: return false;
  }
}

// Drops the keys typed before the call, shows the frame and waits for one key press, or for
// kKeysDropped. Defined by the host linked in: the terminal reads the keyboard, the scripted host
// takes its next press.
PcKey ReadKey(CursorKeys cursorKeys = CursorKeys::kMayWrite);

}  // namespace platform
