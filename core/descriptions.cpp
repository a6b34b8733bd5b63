/*
 * Reads the description file into a table of texts by taking items in pairs, a number and then its
 * text, until the end mark. The number item is parsed leniently and rounded to an index; pairs
 * whose index is out of range are skipped. An optional watch is told of each step as it happens,
 * before the text is cut and stored, so it sees the items as the file has them.
 */
#include "core/descriptions.h"

#include <cmath>
#include <cstdlib>

#include "core/byte_text.h"
#include "platform/files/text_items.h"

namespace core {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The item just read, for a watch; nothing is copied when nothing watches the items.
DescriptionItem Taken(const platform::TextFile& file, const std::string& text,
                      const DescriptionWatch& watch) {
  if (!watch.Number && !watch.Pair) return {};
  // These fields of file describe the item read last, so this must be called before the next
  // ReadTextItem.
  return {text, file.itemLine, file.itemQuoted, file.itemOpen};
}

}  // namespace

// Without a digit Value stays 0 and End stays at Begin, so a lone "-", "." or "&H" is no number.
NumberReading ReadNumberItem(std::string_view item) {
  NumberReading reading;
  std::size_t p = 0;
  while (p < item.size() && (item[p] == ' ' || item[p] == '\t')) ++p;
  reading.Begin = p;
  reading.End = p;
  if (item.size() - p >= 2 && item[p] == '&' && (item[p + 1] == 'H' || item[p + 1] == 'h')) {
    reading.Hexadecimal = true;
    for (p += 2; p < item.size() && HexDigit(item[p]) >= 0; ++p) {
      // Summed in a double, so many digits do not wrap around: &HFFFF is 65535 and not -1.
      reading.Value = reading.Value * 16 + HexDigit(item[p]);
      reading.IsNumber = true;
    }
    if (reading.IsNumber) reading.End = p;
    return reading;
  }
  // Collect sign, digits and one decimal point; anything after them is ignored.
  std::string number;
  if (p < item.size() && (item[p] == '+' || item[p] == '-')) number += item[p++];
  while (p < item.size() && IsDigit(item[p])) {
    number += item[p++];
    reading.IsNumber = true;
  }
  if (p < item.size() && item[p] == '.') {
    number += item[p++];
    while (p < item.size() && IsDigit(item[p])) {
      number += item[p++];
      reading.IsNumber = true;
    }
  }
  if (reading.IsNumber) {
    // strtod gets only the sign, digits and point collected above, so it cannot take an exponent:
    // "1E3" gives 1.
    reading.Value = std::strtod(number.c_str(), nullptr);
    reading.End = p;
  }
  return reading;
}

double NumberItemValue(std::string_view item) {
  return ReadNumberItem(item).Value;
}

bool BeginsWithNumber(std::string_view item) {
  return ReadNumberItem(item).IsNumber;
}

std::optional<int> EntryIndexOf(std::string_view item, int firstNumber) {
  const double value = NumberItemValue(item) - firstNumber;
  // Refuses values too large for the cast to int below, infinity from a very long row of digits
  // among them.
  if (!(value > -32768.5 && value < 32767.5)) return std::nullopt;
  // nearbyint in the default rounding mode takes halves to the even neighbour.
  const double rounded = std::nearbyint(value);
  if (rounded < -32768 || rounded > 32767) return std::nullopt;
  return static_cast<int>(rounded);
}

OffsetDescriptions ReadDescriptions(const EditorProfile& profile, const DescriptionWatch* watch) {
  OffsetDescriptions texts(static_cast<std::size_t>(profile.DescriptionCount));
  platform::TextFile file = platform::OpenTextFile(profile.DescriptionFileName);
  const DescriptionWatch none;
  const DescriptionWatch& told = watch ? *watch : none;
  for (;;) {
    const std::string number = platform::ReadTextItem(file);
    if (number == "END") break;
    const DescriptionItem numberItem = Taken(file, number, told);
    if (told.Number) told.Number(numberItem);
    const std::optional<int> index = EntryIndexOf(number, profile.DescriptionFirstNumber);
    std::string text = platform::ReadTextItem(file);
    // The index may be negative: number 0 with a first number of 1 gives -1, and that pair is
    // skipped.
    const bool stored = index && *index >= 0 && *index < profile.DescriptionLimit;
    // The text of a skipped pair is compared with the end mark too.
    const bool endsReading = !stored && text == "END";
    // Must come before the text is shortened and moved into the table.
    if (told.Pair) told.Pair({numberItem, Taken(file, text, told), index, stored, endsReading});
    if (stored) {
      if (text.size() > kDescriptionMaxLength) text.resize(kDescriptionMaxLength);
      texts[static_cast<std::size_t>(*index)] = std::move(text);
    } else if (endsReading) {
      break;
    }
  }
  if (told.End) {
    const int endLine = file.itemLine;
    const bool left = platform::TextLeftToRead(file);
    told.End(endLine, left ? file.line : 0);
  }
  platform::CloseTextFile(file);
  // Entries never named and entries given an empty text end up alike.
  for (std::string& text : texts) {
    if (text.empty()) text = "Unknown";
  }
  return texts;
}

}  // namespace core
