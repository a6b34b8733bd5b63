// The two lines shown below the 80x25 screen when the terminal has rows to spare: a store that
// the editor fills and the host draws, in the terminal's default colors. The lines are never
// part of the 80x25 console.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code page 437 bytes of at most kColumns each; longer lines are cut. Every byte is a glyph:
// none of them acts as a control code, and code 0 shows as a blank, as it does on the console.
// Two empty lines are the state a program starts in.
void SetLinesBelowScreen(std::string_view first, std::string_view second);
// Line 0 (the first row below the screen) or 1 (the second); empty for any other number and
// before the first SetLinesBelowScreen.
const std::string& LineBelowScreen(int i);
// True when the terminal has rows below the screen to show the lines in (RowsBelowScreen): the
// editor fills them only then.
bool LinesBelowShown();

}  // namespace platform
