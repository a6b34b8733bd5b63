/*
 * Turns the description file into a table of texts in one pass: ReadDescriptions takes items in
 * pairs, EntryIndexOf maps the first item to an index, and the second is stored there. An optional
 * watch is told of the pairs on the way, so a check sees the decisions the editor acts on.
 * BeginsWithNumber has to accept the same beginnings as NumberItemValue, because a value of 0
 * alone does not tell a zero from an item without a number.
 */
#include "core/descriptions.h"

#include <cmath>
#include <cstdlib>

#include "core/grid.h"
#include "platform/files.h"

namespace core {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

double NumberItemValue(std::string_view item) {
  std::size_t p = 0;
  while (p < item.size() && (item[p] == ' ' || item[p] == '\t')) ++p;
  // "&H1F" gives 1 * 16 + 15 = 31, and "&H" with no digit behind it gives 0. Summing in a double
  // keeps a long row of digits from wrapping.
  if (item.size() - p >= 2 && item[p] == '&' && (item[p + 1] == 'H' || item[p + 1] == 'h')) {
    double value = 0;
    for (p += 2; p < item.size() && HexDigit(item[p]) >= 0; ++p)
      value = value * 16 + HexDigit(item[p]);
    return value;
  }
  // Collect sign, digits and one decimal point; anything after them is ignored.
  std::string number;
  if (p < item.size() && (item[p] == '+' || item[p] == '-')) number += item[p++];
  bool digits = false;
  while (p < item.size() && IsDigit(item[p])) {
    number += item[p++];
    digits = true;
  }
  if (p < item.size() && item[p] == '.') {
    number += item[p++];
    while (p < item.size() && IsDigit(item[p])) {
      number += item[p++];
      digits = true;
    }
  }
  // "-.5x" gives -0.5, "1e5" gives 1, and a lone sign or point gives 0.
  return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

bool BeginsWithNumber(std::string_view item) {
  std::size_t p = 0;
  while (p < item.size() && (item[p] == ' ' || item[p] == '\t')) ++p;
  if (item.size() - p >= 2 && item[p] == '&' && (item[p + 1] == 'H' || item[p + 1] == 'h')) {
    return item.size() - p > 2 && HexDigit(item[p + 2]) >= 0;
  }
  if (p < item.size() && (item[p] == '+' || item[p] == '-')) ++p;
  if (p < item.size() && item[p] == '.') ++p;
  return p < item.size() && IsDigit(item[p]);
}

std::optional<int> EntryIndexOf(std::string_view item, int firstNumber) {
  const double value = NumberItemValue(item) - firstNumber;
  // The range is tested before the cast to int, which is undefined for values that do not fit.
  // With firstNumber 1, "3.5" becomes 2.5 and index 2, while "4.5" becomes 3.5 and index 4.
  if (!(value > -32768.5 && value < 32767.5)) return std::nullopt;
  // nearbyint in the default rounding mode takes halves to the even neighbour.
  const double rounded = std::nearbyint(value);
  if (rounded < -32768 || rounded > 32767) return std::nullopt;
  return static_cast<int>(rounded);
}

OffsetDescriptions ReadDescriptions(const EditorProfile& profile, const DescriptionWatch* watch) {
  OffsetDescriptions texts(static_cast<std::size_t>(profile.DescriptionCount));
  platform::TextFile file = platform::OpenTextFile(profile.DescriptionFileName);
  for (;;) {
    const std::string number = platform::ReadTextItem(file);
    // Saved now, because file.itemLine belongs to the text after the next read.
    const int numberLine = file.itemLine;
    if (number == "END") break;
    const std::optional<int> index = EntryIndexOf(number, profile.DescriptionFirstNumber);
    std::string text = platform::ReadTextItem(file);
    // DescriptionLimit must not exceed DescriptionCount, the size of texts.
    const bool stored = index && *index >= 0 && *index < profile.DescriptionLimit;
    // The text of a skipped pair is compared with the end mark too.
    const bool endsReading = !stored && text == "END";
    if (watch && watch->Pair) {
      watch->Pair({number, numberLine, text, file.itemLine, index, stored, endsReading});
    }
    // A later pair for the same entry replaces the earlier one. A stored "END" is an ordinary
    // description and reading goes on.
    if (stored) {
      if (text.size() > kDescriptionMaxLength) text.resize(kDescriptionMaxLength);
      texts[static_cast<std::size_t>(*index)] = std::move(text);
    } else if (endsReading) {
      break;
    }
  }
  if (watch && watch->End) {
    const int endLine = file.itemLine;
    const bool left = platform::TextLeftToRead(file);
    watch->End(endLine, left ? file.line : 0);
  }
  platform::CloseTextFile(file);
  for (std::string& text : texts) {
    if (text.empty()) text = "Unknown";
  }
  return texts;
}

}  // namespace core
