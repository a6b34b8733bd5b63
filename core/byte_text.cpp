#include "core/byte_text.h"

#include <cstdio>

namespace core {

std::string OffsetLabel(int k) {
  if (k < 0 || k > 999) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", k);
    return text;
  }
  // Formed by hand: the label is drawn at every cursor move.
  return {static_cast<char>('0' + k / 100), static_cast<char>('0' + k / 10 % 10),
          static_cast<char>('0' + k % 10)};
}

std::string HexByte(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

bool IsHexDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::int32_t HexValue(std::string_view text) {
  std::int32_t value = 0;
  for (char c : text) {
    const int digit = (c >= '0' && c <= '9') ? c - '0' : c - 55;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace core
