// The key reader, the warning beep and the footer line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/devices/keyboard.h"

namespace core {

// One key press as text: one character, or two ("K8" up, "K2" down, "K4" left, "K6" right,
// "BT" Shift-Tab, "AQ" Alt-Q, or code 0 and an upper-cased extended code).
using KeyToken = std::string;

inline constexpr std::string_view kTokenUp = "K8";
inline constexpr std::string_view kTokenDown = "K2";
inline constexpr std::string_view kTokenLeft = "K4";
inline constexpr std::string_view kTokenRight = "K6";
inline constexpr std::string_view kTokenShiftTab = "BT";
inline constexpr std::string_view kTokenAltQ = "AQ";
// The arrows as NormaliseToken leaves them: the digit of the keypad key.
inline constexpr std::string_view kStepUp = "8";
inline constexpr std::string_view kStepDown = "2";
inline constexpr std::string_view kStepLeft = "4";
inline constexpr std::string_view kStepRight = "6";
// Ordinary keys the editor acts on.
inline constexpr std::string_view kTokenEnter = "\r";
inline constexpr std::string_view kTokenEsc = "\x1b";
inline constexpr std::string_view kTokenTab = "\t";
inline constexpr std::string_view kTokenBackspace = "\b";
inline constexpr std::string_view kTokenList = "L";  // opens the list of records
inline constexpr std::string_view kTokenUndo = "U";  // takes back the newest edit
inline constexpr std::string_view kTokenGoTo = "G";  // asks for an offset to go to
inline constexpr std::string_view kTokenFind = "F";  // asks for a byte value to find
// Control keys the value prompt takes as moves (as the arrows, but keeping the digits typed).
inline constexpr std::string_view kTokenCtrlA = "\x01";  // down
inline constexpr std::string_view kTokenCtrlB = "\x02";  // left
inline constexpr std::string_view kTokenCtrlC = "\x03";  // right, without the digits
inline constexpr std::string_view kTokenCtrlD = "\x04";  // up

// What row 22 says while keys that came faster than typing (a paste, a flood) were dropped
// since the key reader was called, until the next key.
inline constexpr std::string_view kDropNotice =
    "Keys that came faster than typing were dropped: type them again";
// Whether the key reader shows kDropNotice (value entry and the pickers) or reads on silently.
enum class DropNotice : std::uint8_t { kSilent, kShown };

// Discards the keys typed before the call, then waits for one key press. Letters come upper-cased.
// Where the arrows only move (the grid and the pickers) they and Alt-Q may act without waiting for
// the end of their run of input (platform::CursorKeys). Where keys were dropped meanwhile, with
// kShown row 22 says so while the wait goes on and shows again what it showed before as the key
// comes; the cursor and the colors stay as they were.
KeyToken ReadKeyToken(platform::CursorKeys cursorKeys = platform::CursorKeys::kMayWrite,
                      DropNotice notice = DropNotice::kSilent);
// Cuts a two-character token that begins with "K" to its digit, so arrows read as 8, 2, 4, 6.
KeyToken NormaliseToken(const KeyToken& token);
// The three-tone error sound for a refused key.
void WarningBeep();
// Writes the 76-character footer line at the cursor, without line end.
void PrintFooter();

}  // namespace core
