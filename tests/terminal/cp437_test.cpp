/*
 * Checks the code page 437 tables both ways: sample codes against their Unicode character and
 * one-byte form for terminals without UTF-8, then Unicode back to codes.
 */
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(GlyphTable, SpotValues) {
  struct GlyphCase {
    int code;
    char32_t unicode;
    char narrow;
    bool lineDrawing;
  };
  const GlyphCase cases[] = {
      {0, U' ', ' ', false},        {1, U'\u263A', '@', false},   {7, U'\u2022', '~', true},
      {31, U'\u25BC', 'v', false},  {65, U'A', 'A', false},       {127, U'\u2302', '^', false},
      {130, U'\u00E9', 'e', false}, {179, U'\u2502', 'x', true},  {180, U'\u2524', 'u', true},
      {192, U'\u2514', 'm', true},  {193, U'\u2534', 'v', true},  {196, U'\u2500', 'q', true},
      {205, U'\u2550', 'q', true},  {216, U'\u256A', 'n', true},  {201, U'\u2554', 'l', true},
      {219, U'\u2588', '0', true},  {225, U'\u00DF', 'B', false}, {255, U'\u00A0', ' ', false},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(c.code);
    const auto code = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(platform::terminal::Cp437ToUnicode(code), c.unicode);
    const platform::terminal::NarrowGlyph narrow = platform::terminal::Cp437Narrow(code);
    EXPECT_EQ(narrow.ch, c.narrow);
    EXPECT_EQ(narrow.lineDrawing, c.lineDrawing);
  }
}

TEST(GlyphTable, UnicodeBackToCodePage) {
  EXPECT_EQ(platform::terminal::Cp437FromUnicode(U'A'), 65);
  EXPECT_EQ(platform::terminal::Cp437FromUnicode(U'\u2550'), 205);
  EXPECT_EQ(platform::terminal::Cp437FromUnicode(U'\u00E9'), 130);
  // The euro sign is not in the code page; -1 cannot collide with a code, as those end at 255.
  EXPECT_EQ(platform::terminal::Cp437FromUnicode(U'\u20AC'), -1);
  // Every code but 0 (shown as a blank) maps back to itself.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    // This holds only while no two codes from 1 up share a character: 0 and 32 both give a space,
    // which must return 32.
    EXPECT_EQ(platform::terminal::Cp437FromUnicode(
                  platform::terminal::Cp437ToUnicode(static_cast<std::uint8_t>(code))),
              code);
  }
}

}  // namespace
