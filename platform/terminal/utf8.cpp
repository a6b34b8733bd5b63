/*
 * Converts between bytes and code points, six bits per continuation byte, with no state kept from
 * one call to the next.
 */
#include "platform/terminal/utf8.h"

namespace platform::terminal {

std::size_t DecodeUtf8(std::string_view in, char32_t& value) {
  const auto lead = static_cast<unsigned char>(in[0]);
  std::size_t length = 0;
  char32_t decoded = 0;
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  // C0 and C1 are left out: they could only spell values below 0x80, which take one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    decoded = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    decoded = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    decoded = lead & 0x07;
  } else {
    value = kNotUtf8;
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // value is not set here, so the caller must test for 0 first.
    if (i >= in.size()) return 0;
    const auto next = static_cast<unsigned char>(in[i]);
    if ((next & 0xC0) != 0x80) {
      value = kNotUtf8;
      // The breaking byte is left for the next call: E2 41 returns 1, then 41 reads as A.
      return i;
    }
    decoded = (decoded << 6) | (next & 0x3F);
  }
  value = decoded;
  return length;
}

void EncodeUtf8(char32_t c, std::string& text) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace platform::terminal
