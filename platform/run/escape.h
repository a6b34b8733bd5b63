// Text from outside the program (file and folder names, TERM, arguments, the system's messages)
// made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with every byte that could act on a terminal shown as \xNN (two upper-case hex
// digits): C0 controls, DEL, C1 controls as raw bytes and in their UTF-8 form (C2 80 to C2 9F),
// and every byte that is not part of a valid UTF-8 sequence (stray continuation bytes, overlong
// forms, surrogates, code points past U+10FFFF, a sequence cut short). Printable ASCII and valid
// UTF-8 of other characters pass through unchanged. Every diagnostic on standard error shows
// outside text only through this function.
std::string EscapeForTerminal(std::string_view text);

// The bytes as printable ASCII: every other byte, and each byte listed in alsoEscaped, as \xNN.
// For texts that are not UTF-8 (names and descriptions in the game's code page) and for fields
// that must read back byte for byte.
std::string EscapeToAscii(std::string_view bytes, std::string_view alsoEscaped = {});

}  // namespace platform
