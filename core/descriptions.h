// The offset description file: one text per record offset, read once at start-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile.h"

namespace core {

// Texts indexed by record offset 0 to DescriptionCount - 1, each 1 to 65 characters.
using OffsetDescriptions = std::vector<std::string>;

constexpr std::size_t kDescriptionMaxLength = 65;

// One pair as the reader took it, handed to a check of the file.
struct DescriptionPair {
  std::string Number;        // the number item as read
  int NumberLine = 0;        // the file line it begins on
  std::string Text;          // the text item, before it is cut to kDescriptionMaxLength
  int TextLine = 0;          // the file line it begins on
  std::optional<int> Index;  // the entry the number names
  bool Stored = false;       // the text went into entry Index
  bool EndsReading = false;  // a skipped pair whose text is "END": the reading stops
};

// What a check of the file is told while the editor's reader reads it: every pair, then the line
// where the reading stopped and the line of what follows it (0 when only blanks follow).
struct DescriptionWatch {
  std::function<void(const DescriptionPair&)> Pair;
  std::function<void(int endLine, int leftLine)> End;
};

// Reads the profile's description file: pairs of a number item and a text item until "END".
// Ends the program with "File not found" when the file is missing and with "Input past end of
// file" when it ends where an item is expected. Entries the file leaves empty read "Unknown".
// With a watch, each pair and the end are reported to it as they are read.
OffsetDescriptions ReadDescriptions(const EditorProfile& profile,
                                    const DescriptionWatch* watch = nullptr);

// The value of a number item: blanks before it skipped, decimal with sign and fraction, or
// hexadecimal after "&H"; an item that does not begin with a number is 0.
double NumberItemValue(std::string_view item);

// The entry index a number item names: its value minus firstNumber, rounded half to even;
// nothing when that lies outside 16-bit signed range.
std::optional<int> EntryIndexOf(std::string_view item, int firstNumber);

// Whether an item begins with a number as NumberItemValue reads one (else its value is 0).
bool BeginsWithNumber(std::string_view item);

}  // namespace core
