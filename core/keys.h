// The key reader, the warning beep and the footer line.
#pragma once

#include <string>
#include <string_view>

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

// Discards the keys typed before the call, then waits for one key press. Letters come upper-cased.
KeyToken ReadKeyToken();
// Cuts a two-character token that begins with "K" to its digit, so arrows read as 8, 2, 4, 6.
KeyToken NormaliseToken(const KeyToken& token);
// The three-tone error sound for a refused key.
void WarningBeep();
// Writes the 76-character footer line at the cursor, without line end.
void PrintFooter();

}  // namespace core
