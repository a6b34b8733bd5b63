/*
 * Checks two functions that turn arbitrary bytes into showable text, writing each byte they refuse
 * as \x and two upper-case hex digits. EscapeForTerminal lets well-formed UTF-8 pass unless it
 * encodes a control character, while EscapeToAscii passes printable ASCII alone.
 */
#include "platform/run/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeTest, ControlsAndInvalidUtf8AreEscapedPrintableTextPasses) {
  struct Case {
    const char* name;
    // Input holding a NUL needs the constructor with a length, since a plain literal would end at
    // it.
    std::string input;
    std::string shown;
  };
  // A malformed sequence is escaped byte by byte and reading resumes right after it: in E2 1B
  // "[0m" both bytes are escaped and "[0m" passes. C2 9B is well formed but encodes a C1 control,
  // so both its bytes are escaped, while C2 A0 lies just past that range and passes.
  const Case cases[] = {
      {"plain ASCII", "/home/me/game dir", "/home/me/game dir"},
      {"empty", "", ""},
      {"title, clear, conceal and a newline", "a\x1B]2;title\x07\x1B[2J\x1B[8m\nkvq-ace: forged",
       "a\\x1B]2;title\\x07\\x1B[2J\\x1B[8m\\x0Akvq-ace: forged"},
      {"NUL, tab, carriage return, DEL", std::string("\0\t\r\x7F", 4), "\\x00\\x09\\x0D\\x7F"},
      {"raw C1 bytes",
       "\x80x\x9B"
       "2J\x9F",
       "\\x80x\\x9B2J\\x9F"},
      {"C1 in UTF-8 form",
       "\xC2\x80\xC2\x9B"
       "2J\xC2\x9F",
       "\\xC2\\x80\\xC2\\x9B2J\\xC2\\x9F"},
      {"first characters past C1 pass", "\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},
      {"three- and four-byte characters pass", "\xE2\x94\x80\xF0\x9F\x98\x80",
       "\xE2\x94\x80\xF0\x9F\x98\x80"},
      {"Latin-1 bytes", "caf\xE9", "caf\\xE9"},
      {"stray continuation byte", "a\xA9z", "a\\xA9z"},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", "\\xF4\\x90\\x80\\x80\\xF5\\x80"},
      {"sequence cut short at the end", "ok\xE2\x94", "ok\\xE2\\x94"},
      {"sequence cut short by ESC", "\xE2\x1B[0m", "\\xE2\\x1B[0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::EscapeForTerminal(c.input), c.shown) << c.name;
  }
}

TEST(EscapeTest, ToAsciiKeepsOnlyPrintableAsciiAndEscapesWhatItIsAskedTo) {
  // UTF-8 is no exception here: the texts it serves are in the game's code page.
  EXPECT_EQ(platform::EscapeToAscii(std::string("Pilot\\ \xC4\xE9\x00\x7F", 11)),
            "Pilot\\ \\xC4\\xE9\\x00\\x7F");
  // The second argument names further characters to escape. The backslash passes without it, as
  // above, but here becomes \x5C, which tells it apart from the one that begins an escape.
  EXPECT_EQ(platform::EscapeToAscii("a\\b\tc", "\\"), "a\\x5Cb\\x09c");
}

}  // namespace
