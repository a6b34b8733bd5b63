// Single items of a description file as the check of the file words them: how a text is shown in
// a finding, and the shapes of items that the editor reads otherwise than a person does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/descriptions.h"

namespace core {

// An item in single quotes for a finding: printable ASCII as it is, any other byte as \xNN (the
// texts are in the game's code page, not UTF-8); after kDescriptionMaxLength bytes "...".
std::string QuotedItem(std::string_view item);

// The item without the blanks and tabs at its ends.
std::string_view TrimmedItem(std::string_view item);

// An item that is a number and nothing else, as a text that slipped into a number's place is.
bool IsOnlyNumber(std::string_view item);

// "end", "End", "END\t": the end mark in another case or with a tab beside it, which the reader
// does not take for the end mark.
bool IsMisspeltEnd(std::string_view item);
// Why such an item is not the end mark.
std::string MisspeltEndReason(std::string_view item);

// An item that begins as a comment does in other files ("#", ";", "//", "'", "REM").
bool LooksLikeComment(std::string_view item);

// The line ends (CR LF, a lone CR or LF) a quoted item holds.
int LineEndsIn(std::string_view item);

// The line the item ends on.
int EndLineOf(const DescriptionItem& item);

// For a text that is valid UTF-8 beyond ASCII, " is UTF-8: the editor shows each of its bytes as
// a glyph ..." with the characters and the glyphs they take; empty for a text that is ASCII or
// not UTF-8 (the game's code page).
std::string Utf8Note(std::string_view text);

// How the reader takes a number item that holds more than a number (reading.IsNumber, and
// reading.End short of the item's end but for blanks): "'0A' reads as 0: ...". The result of the
// rounding is left to the caller.
std::string IgnoredPartNote(std::string_view item, const NumberReading& reading);

}  // namespace core
