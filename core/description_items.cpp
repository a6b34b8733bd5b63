/*
 * Recognises the shapes of items that people misread and puts them into words for the findings.
 * The functions keep no state: they work on the item's bytes, mostly after trimming blanks, and
 * leave the question of what counts as a number to ReadNumberItem, so that the wording agrees with
 * the reader. The results are clauses that the caller joins to its own sentence.
 */
#include "core/description_items.h"

#include "core/printed.h"
#include "platform/run/escape.h"

namespace core {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Raises ASCII letters only, whatever the locale, so bytes of a code page stay as they are.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only text is raised, so word must be given in capitals.
bool StartsWithoutCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (Upper(text[k]) != word[k]) return false;
  }
  return true;
}

// The length of the UTF-8 sequence at text[at] and its code point; 0 when none begins there.
int Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = 0;
  char32_t least = 0;
  // Leads C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so
  // neither begins a sequence. For C3 A9 the lead gives 3, and 3 * 64 + 0x29 makes U+00E9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < static_cast<std::size_t>(length)) return 0;
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // least rejects overlong forms: E0 80 80 has the right shape but yields 0, below 0x800. code may
  // be set even when 0 is returned, so it counts only with a length.
  return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

// The cut is made before escaping, so it cannot split a \xNN; the result may therefore be longer
// than the limit.
std::string QuotedItem(std::string_view item) {
  std::string quoted(1, '\'');
  quoted += platform::EscapeToAscii(item.substr(0, kDescriptionMaxLength));
  if (item.size() > kDescriptionMaxLength) quoted += "...";
  quoted += '\'';
  return quoted;
}

// The result is a view into item and lasts no longer than its bytes. Line ends are not trimmed.
std::string_view TrimmedItem(std::string_view item) {
  while (!item.empty() && IsBlank(item.front())) item.remove_prefix(1);
  while (!item.empty() && IsBlank(item.back())) item.remove_suffix(1);
  return item;
}

bool IsOnlyNumber(std::string_view item) {
  const NumberReading reading = ReadNumberItem(item);
  return reading.IsNumber && TrimmedItem(item.substr(reading.End)).empty();
}

bool IsMisspeltEnd(std::string_view item) {
  const std::string_view word = TrimmedItem(item);
  return item != "END" && word.size() == 3 && StartsWithoutCase(word, "END");
}

std::string MisspeltEndReason(std::string_view item) {
  // Asked only after IsMisspeltEnd: if the trimmed word is right, the blanks are the cause; "End"
  // with a tab beside it gets the reason about capitals.
  if (TrimmedItem(item) == "END")
    return "a tab or blank beside END keeps it from being the end mark";
  return "the end mark is END in capitals";
}

bool LooksLikeComment(std::string_view item) {
  const std::string_view text = TrimmedItem(item);
  if (text.empty()) return false;
  if (text.front() == '#' || text.front() == ';' || text.front() == '\'') return true;
  if (text.starts_with("//") || text.starts_with("/*")) return true;
  // REM must stand alone or be followed by a blank, so "Remote" is no comment.
  return StartsWithoutCase(text, "REM") && (text.size() == 3 || IsBlank(text[3]));
}

int LineEndsIn(std::string_view item) {
  int ends = 0;
  for (std::size_t k = 0; k < item.size(); ++k) {
    // An LF straight after a CR belongs to it and is not counted again: CR LF LF makes two line
    // ends.
    if (item[k] == '\r' || (item[k] == '\n' && (k == 0 || item[k - 1] != '\r'))) ++ends;
  }
  return ends;
}

int EndLineOf(const DescriptionItem& item) {
  return item.Line + LineEndsIn(item.Text);
}

std::string Utf8Note(std::string_view text) {
  std::string codes;
  std::size_t characters = 0;
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t code = 0;
    const int length = Utf8SequenceAt(text, at, code);
    // One invalid sequence is enough to treat the whole text as code page bytes, with no note.
    if (length == 0) return {};
    // Names the first four code points only, while the counts go on. For C3 A9 the note says that
    // 1 character (U+00E9) shows as 2 glyphs.
    if (characters < 4) codes += Printed(characters == 0 ? "U+%04X" : " U+%04X", code);
    ++characters;
    bytes += static_cast<std::size_t>(length);
    at += static_cast<std::size_t>(length);
  }
  if (characters == 0) return {};
  if (characters > 4) codes += " ...";
  const bool one = characters == 1;
  return " is UTF-8: the editor shows each of its bytes as a glyph of its own, so " +
         Printed("%zu character%s beyond ASCII (", characters, one ? "" : "s") + codes +
         Printed(") show%s as %zu glyphs", one ? "s" : "", bytes);
}

// Something must follow the number, because the first character of rest is read without a test;
// NumberNote checks this before calling.
std::string IgnoredPartNote(std::string_view item, const NumberReading& reading) {
  const std::string_view taken = item.substr(reading.Begin, reading.End - reading.Begin);
  const std::string_view rest = item.substr(reading.End);
  const std::string ignored = QuotedItem(TrimmedItem(rest));
  std::string value = platform::EscapeToAscii(taken);
  // A hexadecimal number is shown with its decimal value, as &H1F (31).
  if (reading.Hexadecimal) value += Printed(" (%.15g)", reading.Value);
  const std::string whole = QuotedItem(item);
  if (IsBlank(rest.front())) {
    return whole + " is one item, as a blank does not end an item: the editor reads the number " +
           value + " and ignores " + ignored;
  }
  std::string_view digits = taken;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Only a lone 0 before the x counts: "0x1F" leads to the advice &H1F, while "10x" gets the
  // general note.
  if (!reading.Hexadecimal && digits == "0" && (rest.front() == 'x' || rest.front() == 'X')) {
    return whole + " reads as 0: the editor ignores " + ignored +
           "; a hexadecimal number is written after &H, as " +
           platform::EscapeToAscii("&H" + std::string(TrimmedItem(rest.substr(1))));
  }
  const char e = Upper(rest.front());
  // A digit must follow the letter or its sign, so "1E3" is explained as an exponent but "5Edge"
  // is not.
  const bool exponent = !reading.Hexadecimal && (e == 'E' || e == 'D') && rest.size() > 1 &&
                        (IsDigit(rest[1]) || ((rest[1] == '+' || rest[1] == '-') &&
                                              rest.size() > 2 && IsDigit(rest[2])));
  if (exponent) {
    return whole + " reads as " + value + ": the editor takes no exponent and ignores " + ignored;
  }
  return whole + " reads as " + value + ": a number ends at its first character that is not " +
         (reading.Hexadecimal ? "a hexadecimal digit" : "a digit or its one point") +
         ", and the editor ignores " + ignored;
}

}  // namespace core
