/*
 * Checks the UTF-8 encoder and decoder against fixed byte strings: first valid characters of one
 * to four bytes in both directions, then malformed input. The decoder returns how many bytes it
 * used, with 0 meaning that more input is needed, and passes the character out by reference.
 */
#include "platform/terminal/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::terminal::DecodeUtf8;
using platform::terminal::kNotUtf8;

TEST(Utf8, EncodesAndDecodesEveryLength) {
  const struct {
    char32_t character;
    std::string bytes;
  } cases[] = {
      {U'A', "A"},
      {U'\u00E9', "\xc3\xa9"},
      {U'\u2550', "\xe2\x95\x90"},
      {U'\U0001F600', "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string text = "x";
    // The "x" already in the text shows that encoding appends instead of overwriting.
    platform::terminal::EncodeUtf8(c.character, text);
    EXPECT_EQ(text, "x" + c.bytes);
    char32_t value = 0;
    // The extra "z" must stay unread: for U+00E9 the result is 2, not 3.
    EXPECT_EQ(DecodeUtf8(c.bytes + "z", value), c.bytes.size());
    EXPECT_EQ(value, c.character);
    // Cut off before its last byte, a sequence waits for the rest.
    if (c.bytes.size() > 1) {
      EXPECT_EQ(DecodeUtf8(c.bytes.substr(0, c.bytes.size() - 1), value), 0u);
    }
  }
}

TEST(Utf8, BrokenSequencesAreTakenUpToTheOddByte) {
  const struct {
    const char* name;
    // The filler is "z" because it is no hex digit and so ends the \x escape before it; an "a"
    // would be absorbed into the number.
    std::string bytes;
    std::size_t used;
  } cases[] = {
      {"continuation byte alone", "\x80z", 1},
      {"lead byte that starts no character", "\xc0\x80", 1},
      {"lead byte past the range", "\xf5\x80\x80\x80", 1},
      {"second byte is no continuation", "\xe2z\x90", 1},
      {"third byte is no continuation", "\xe2\x95z", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char32_t value = 0;
    // The byte that breaks a sequence is not counted: in e2 95 "z" the first two are used, leaving
    // "z" to be decoded next.
    EXPECT_EQ(DecodeUtf8(c.bytes, value), c.used);
    EXPECT_EQ(value, kNotUtf8);
  }
}

}  // namespace
