// UTF-8 both ways: the key decoder reads characters typed as UTF-8, and the frame writer sends
// glyphs as UTF-8 where the terminal takes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::terminal {

// Stands for a byte sequence that is no character.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// Reads the character at the start of in, which must not be empty. Returns the bytes it takes,
// with the character in value; 0 while a sequence is cut off at the end of in. A byte that cannot
// start a sequence is taken alone, and a sequence broken by a byte that cannot continue it is
// taken up to that byte; both give kNotUtf8.
std::size_t DecodeUtf8(std::string_view in, char32_t& value);
// Appends the UTF-8 form of c.
void EncodeUtf8(char32_t c, std::string& text);

}  // namespace platform::terminal
