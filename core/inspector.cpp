#include "core/inspector.h"

#include <algorithm>
#include <charconv>

#include "core/byte_text.h"
#include "core/grid.h"
#include "core/loop_state.h"
#include "core/printed.h"
#include "core/prompt.h"
#include "platform/devices/console.h"
#include "platform/devices/lines_below.h"
#include "platform/files/byte_files.h"
#include "platform/files/file_facts.h"
#include "platform/files/read_only_file.h"

namespace core {
namespace {

constexpr std::size_t kLineWidth = 80;

// The lines' pieces are appended to reused buffers without printf: they are formed at every
// cursor move on a terminal that shows them.
struct Number {
  long long value = 0;
  int base = 10;      // 10, or 16 in upper-case digits
  int digits = 1;     // the fewest digits, zeros in front
  int width = 0;      // the fewest characters, blanks in front
  bool sign = false;  // a "+" in front of a value that is not negative
};

void Append(std::string& out, const Number& number) {
  char digits[24];
  const unsigned long long magnitude = number.value < 0
                                           ? 0ULL - static_cast<unsigned long long>(number.value)
                                           : static_cast<unsigned long long>(number.value);
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, magnitude, number.base);
  const auto count = static_cast<int>(end - digits);
  const int zeros = std::max(number.digits - count, 0);
  const int signs = number.value < 0 || number.sign ? 1 : 0;
  out.append(static_cast<std::size_t>(std::max(number.width - zeros - count - signs, 0)), ' ');
  if (signs != 0) out += number.value < 0 ? '-' : '+';
  out.append(static_cast<std::size_t>(zeros), '0');
  for (const char* c = digits; c != end; ++c) {
    out += *c >= 'a' ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
}

// "0x0517": at least four upper-case hexadecimal digits.
void AppendHex(std::string& out, long long value) {
  out += "0x";
  Append(out, {value, 16, 4});
}

void AppendFileLine(std::string& out, const platform::FileFacts& facts) {
  out += facts.Path;
  out += "  ";
  // Under -R nothing is created: a missing file reads as zeros.
  if (!facts.Found && platform::ReadOnlyData()) {
    out += "not found; -R creates nothing";
  } else if (!facts.Found && facts.Creatable) {
    out += "not found: a load or an edit creates it empty";
  } else if (!facts.Found) {
    out += "not found, and it cannot be created here";
  } else if (!facts.Regular) {
    out += "not a regular file";
  } else {
    Append(out, {static_cast<long long>(facts.Size)});
    out += " bytes = ";
    AppendHex(out, static_cast<long long>(facts.Size));
    if (!facts.Readable) {
      out += "  cannot be read";
    } else if (!facts.Writable) {
      out += "  read-only";
    }
  }
}

void AppendPlace(std::string& out, int recordBase, int offset, bool withDecimal) {
  const long long place = static_cast<long long>(recordBase) + offset;
  out += "at ";
  AppendHex(out, place);
  if (withDecimal) {
    out += ' ';
    Append(out, {place});
  }
  out += " = ";
  AppendHex(out, static_cast<unsigned>(recordBase));
  out += " + offset ";
  Append(out, {offset, 10, 3});
}

void AppendFileAndPlace(std::string& out, const platform::FileFacts& facts, int recordBase,
                        int offset) {
  AppendFileLine(out, facts);
  out += "  ";
  const std::size_t file = out.size();
  AppendPlace(out, recordBase, offset, true);
  if (out.size() > kLineWidth) {
    out.resize(file);
    AppendPlace(out, recordBase, offset, false);
  }
}

void AppendByte(std::string& out, std::uint8_t value) {
  out += "u8 ";
  Append(out, {value, 10, 1, 3});
  out += "  s8 ";
  Append(out, {static_cast<std::int8_t>(value), 10, 1, 4, true});
  out += "  bin ";
  for (int bit = 7; bit >= 0; --bit) out += (value >> bit) & 1 ? '1' : '0';
  out += "  '";
  out += static_cast<char>(value);
  out += '\'';
}

void AppendWord(std::string& out, std::uint8_t low, std::optional<std::uint8_t> high,
                WordMark mark) {
  out += "le16 ";
  if (!high) {
    out += "--";
    return;
  }
  const auto word = static_cast<std::uint16_t>(low | *high << 8);
  Append(out, {word, 16, 4});
  out += "h ";
  Append(out, {word, 10, 1, 5});
  out += ' ';
  Append(out, {static_cast<std::int16_t>(word), 10, 1, 6, true});
  if (mark == WordMark::kNextRecord) out += " (hi: next record)";
  if (mark == WordMark::kPastTheFile) out += " (hi: past the file)";
}

// The two lines InspectCursor forms, kept from move to move.
struct CursorLines {
  std::string first;
  std::string second;
};
CursorLines cursorLines;

// The value of a cell's two hexadecimal characters; nothing for any other text.
std::optional<std::uint8_t> CellValue(std::string_view text) {
  // Lower-case letters count as no value here, since the grid is written in upper case and
  // HexValue expects that.
  if (text.size() != 2 || !IsHexDigit(text[0]) || !IsHexDigit(text[1])) return std::nullopt;
  return static_cast<std::uint8_t>(HexValue(text));
}

// The byte behind the cursor: the next cell on screen, or behind the record's last offset the
// file's next byte, where the facts show a file to read it from.
std::optional<std::uint8_t> NextByte(const EditorProfile& profile, const LoopState& state,
                                     const platform::FileFacts& facts) {
  const int next = state.CursorOffset + 1;
  if (next >= profile.RecordLength) {
    if (!facts.Regular || !facts.Readable) return std::nullopt;
    const int base = profile.RecordBaseOf(profile.Context, state.EntryIndex);
    const platform::PeekedByte peeked =
        platform::PeekByteAt(profile.WriteFileName, std::int64_t{base} + next);
    if (!peeked.found) return std::nullopt;
    return peeked.value;
  }
  return CellValue(ShownCellText(next));
}

// Where the byte behind the cursor lies when it is not in the record and the file.
WordMark NextByteMark(const EditorProfile& profile, const LoopState& state,
                      const platform::FileFacts& facts) {
  const int next = state.CursorOffset + 1;
  const std::int64_t place =
      std::int64_t{profile.RecordBaseOf(profile.Context, state.EntryIndex)} + next;
  // Tested first because a byte behind the record can also lie past the file, and that is the mark
  // to show. It can apply inside the record too, when the file ends early. The size is used only
  // for a regular file.
  if (facts.Regular && place >= facts.Size) return WordMark::kPastTheFile;
  if (next >= profile.RecordLength) return WordMark::kNextRecord;
  return WordMark::kNone;
}

// Without rows below the screen the lines are emptied, so that a terminal made taller later shows
// no facts of an older cursor place until the next key fills them.
bool LinesShown() {
  if (platform::LinesBelowShown()) return true;
  if (!platform::LineBelowScreen(0).empty() || !platform::LineBelowScreen(1).empty()) {
    platform::SetLinesBelowScreen({}, {});
  }
  return false;
}

}  // namespace

std::string FileLine(const platform::FileFacts& facts) {
  std::string line;
  AppendFileLine(line, facts);
  return line;
}

std::string PlaceText(int recordBase, int offset, bool withDecimal) {
  std::string text;
  AppendPlace(text, recordBase, offset, withDecimal);
  return text;
}

std::string ByteText(std::uint8_t value) {
  std::string text;
  AppendByte(text, value);
  return text;
}

std::string WordText(std::uint8_t low, std::optional<std::uint8_t> high, WordMark mark) {
  std::string text;
  AppendWord(text, low, high, mark);
  return text;
}

std::string SelectionLine(int entryIndex, int recordBase, int recordLength,
                          const platform::FileFacts& facts) {
  // The last offset is inclusive. For base 744 and length 93 it is 836: a file of 837 bytes gets
  // no note, one of 800 ends inside the record, and one of 744 ends before it.
  const int last = recordBase + recordLength - 1;
  std::string line =
      Printed("record %d  base 0x%04X %d  to 0x%04X %d", entryIndex,
              static_cast<unsigned>(recordBase), recordBase, static_cast<unsigned>(last), last);
  if (facts.Regular && recordBase >= facts.Size) {
    line += "  past the file's end: reads as 0";
  } else if (facts.Regular && last >= facts.Size) {
    line += "  the file ends inside it";
  }
  return line;
}

std::string FileAndPlaceLine(const platform::FileFacts& facts, int recordBase, int offset) {
  std::string line;
  AppendFileAndPlace(line, facts, recordBase, offset);
  return line;
}

void InspectCursor(const EditorProfile& profile, const LoopState& state) {
  if (!LinesShown()) return;
  const platform::FileFacts& facts = platform::KeptFileFactsOf(profile.WriteFileName);
  const int base = profile.RecordBaseOf(profile.Context, state.EntryIndex);
  CursorLines& lines = cursorLines;
  lines.first.clear();
  AppendFileAndPlace(lines.first, facts, base, state.CursorOffset);
  lines.second.clear();
  if (const std::optional<std::uint8_t> byte = CellValue(state.CellText)) {
    AppendByte(lines.second, *byte);
    lines.second += "  ";
    AppendWord(lines.second, *byte, NextByte(profile, state, facts),
               NextByteMark(profile, state, facts));
  } else {
    lines.second = "--";
  }
  platform::SetLinesBelowScreen(lines.first, lines.second);
}

void InspectSelection(std::string_view fileName, int entryIndex, int recordBase, int recordLength,
                      std::string_view listNote) {
  if (!LinesShown()) return;
  const platform::FileFacts& facts = platform::KeptFileFactsOf(fileName);
  std::string first = FileLine(facts);
  if (!listNote.empty()) first += "  " + std::string(listNote);
  platform::SetLinesBelowScreen(first, SelectionLine(entryIndex, recordBase, recordLength, facts));
}

}  // namespace core
