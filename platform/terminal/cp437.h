// The code page 437 glyph table: what each of the 256 codes shows as, in Unicode where the
// terminal takes it, and as ASCII or a line-drawing letter where it does not.
#pragma once

#include <cstdint>

namespace platform::terminal {

// The Unicode character that shows code page 437 code; code 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
// The code page 437 code that shows as character, or -1 when none does.
int Cp437FromUnicode(char32_t character);

// What to show where the terminal cannot show Unicode: either a plain ASCII character, or a
// letter of the VT100 line-drawing set (the letters curses' ACS table is indexed by).
struct NarrowGlyph {
  char ch;
  bool lineDrawing;
};
NarrowGlyph Cp437Narrow(std::uint8_t code);
// The ASCII character that stands for a letter of the line-drawing set on a terminal without it.
char LineDrawingStandIn(char letter);

}  // namespace platform::terminal
