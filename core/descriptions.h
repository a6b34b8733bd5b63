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

// One item as the reader took it, handed to a check of the file.
struct DescriptionItem {
  std::string Text;       // as read, before a text is cut to kDescriptionMaxLength
  int Line = 0;           // the file line it begins on
  bool Quoted = false;    // it began with a double quote
  bool Unclosed = false;  // quoted, and the file ended before the closing quote
};

// One pair as the reader took it.
struct DescriptionPair {
  DescriptionItem Number;
  DescriptionItem Text;
  std::optional<int> Index;  // the entry the number names
  bool Stored = false;       // the text went into entry Index
  bool EndsReading = false;  // a skipped pair whose text is "END": the reading stops
};

// What a check of the file is told while the editor's reader reads it: each number item before
// its text is read, every pair, then the line where the reading stopped and the line of what
// follows it (0 when only blanks follow). When the file ends where an item is expected, End is
// not called.
struct DescriptionWatch {
  std::function<void(const DescriptionItem& number)> Number;
  std::function<void(const DescriptionPair&)> Pair;
  std::function<void(int endLine, int leftLine)> End;
};

// Reads the profile's description file: pairs of a number item and a text item until "END".
// Ends the program with "File not found" when the file is missing and with "Input past end of
// file" when it ends where an item is expected. Entries the file leaves empty read "Unknown".
// With a watch, each pair and the end are reported to it as they are read.
OffsetDescriptions ReadDescriptions(const EditorProfile& profile,
                                    const DescriptionWatch* watch = nullptr);

// How the reader takes a number item: blanks and tabs before it skipped, then decimal digits with
// a sign and one decimal point, or hexadecimal digits after "&H"; the rest of the item is ignored.
struct NumberReading {
  bool IsNumber = false;  // it begins with a number; else its value is 0
  bool Hexadecimal = false;
  double Value = 0;
  std::size_t Begin = 0;  // where the number begins in the item (after the blanks)
  std::size_t End = 0;    // where the part the reader ignores begins
};
NumberReading ReadNumberItem(std::string_view item);

// The value of a number item as ReadNumberItem takes it.
double NumberItemValue(std::string_view item);

// The entry index a number item names: its value minus firstNumber, rounded half to even;
// nothing when that lies outside 16-bit signed range.
std::optional<int> EntryIndexOf(std::string_view item, int firstNumber);

// Whether an item begins with a number as NumberItemValue reads one (else its value is 0).
bool BeginsWithNumber(std::string_view item);

}  // namespace core
