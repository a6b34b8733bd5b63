/*
 * Turns arbitrary bytes into text a terminal merely displays. EscapeForTerminal walks from the
 * front, keeping each whole character PrintableLength accepts and passing refused bytes singly to
 * AppendEscaped; EscapeToAscii judges every byte alone.
 */
#include "platform/run/escape.h"

#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

// Where char is signed, bytes from 0x80 up would be negative and fail the range tests without this
// cast.
std::uint8_t ByteAt(std::string_view text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

// The length of the character that starts text when it is printable ASCII or valid UTF-8 of a
// character past the C1 controls; 0 when its first byte has to be escaped.
std::size_t PrintableLength(std::string_view text) {
  // The text must not be empty; EscapeForTerminal's loop condition ensures that.
  const std::uint8_t lead = ByteAt(text, 0);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  std::uint32_t lowest = 0;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    lowest = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t next = ByteAt(text, k);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // E0 80 AF decodes to 0x2F, below 0x800, and is refused as overlong.
  if (code < lowest || code > 0x10FFFF || surrogate) return 0;
  return length;
}

void AppendEscaped(std::uint8_t byte, std::string& shown) {
  // Backslash, x, two digits and the terminating null.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
  shown += escaped;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = PrintableLength(text);
    if (length > 0) {
      shown.append(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    // Dropping one byte lets the next be judged afresh: E2 41 gives \xE2 and then A.
    AppendEscaped(ByteAt(text, 0), shown);
    text.remove_prefix(1);
  }
  return shown;
}

std::string EscapeToAscii(std::string_view bytes, std::string_view alsoEscaped) {
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // A backslash passes unchanged unless alsoEscaped lists it.
    if (byte >= 0x20 && byte < 0x7F && alsoEscaped.find(c) == std::string_view::npos) {
      shown += c;
    } else {
      AppendEscaped(byte, shown);
    }
  }
  return shown;
}

}  // namespace platform
