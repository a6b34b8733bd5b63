// The offset description file: one text per record offset, read once at start-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"

namespace core {

// Texts indexed by record offset 0 to DescriptionCount - 1, each 1 to 65 characters.
using OffsetDescriptions = std::vector<std::string>;

constexpr std::size_t kDescriptionMaxLength = 65;

// Reads the profile's description file: pairs of a number item and a text item until "END".
// Ends the program with "File not found" when the file is missing and with "Input past end of
// file" when it ends where an item is expected. Entries the file leaves empty read "Unknown".
OffsetDescriptions ReadDescriptions(const EditorProfile& profile);

// The value of a number item: blanks before it skipped, decimal with sign and fraction, or
// hexadecimal after "&H"; an item that does not begin with a number is 0.
double NumberItemValue(std::string_view item);

// The entry index a number item names: its value minus firstNumber, rounded half to even;
// nothing when that lies outside 16-bit signed range.
std::optional<int> EntryIndexOf(std::string_view item, int firstNumber);

}  // namespace core
