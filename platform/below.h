// Two lines of text for the rows below the 80x25 screen, on a terminal that has them: code page
// 437 bytes, at most 80 each, which the terminal shows as glyphs in its own colours.
#pragma once

#include <string>
#include <string_view>

namespace platform {

void SetBelowLines(std::string_view first, std::string_view second);
// Line i (0 or 1); empty for any other i.
const std::string& BelowLine(int i);

}  // namespace platform
