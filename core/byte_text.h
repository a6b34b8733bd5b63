// How the editor writes bytes and offsets as text, and reads typed digits back: the cells of the
// grid, the value prompt, the messages, the journal and the listings after the run alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// k in decimal, padded with zeros to at least three digits ("007").
std::string OffsetLabel(int k);
// Two upper-case hexadecimal digits of a byte value ("0A").
std::string HexByte(std::uint8_t value);
// One of the digits a cell and an entry are written in: 0-9 and upper-case A-F.
bool IsHexDigit(int c);
// The value of one hexadecimal digit of either case, or -1 for any other byte.
int HexDigit(char c);
// A text of the digits 0-9 and A-F as a number; an empty text gives 0.
std::int32_t HexValue(std::string_view text);

}  // namespace core
