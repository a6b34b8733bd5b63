#include "core/inspector.h"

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

// The value of a cell's two hexadecimal characters; nothing for any other text.
std::optional<std::uint8_t> CellValue(std::string_view text) {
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
  const int r = GridRow(next);
  const int c = GridColumn(next);
  const char text[] = {static_cast<char>(platform::ReadCell(r, c + 1)),
                       static_cast<char>(platform::ReadCell(r, c + 2))};
  return CellValue(std::string_view(text, 2));
}

// Where the byte behind the cursor lies when it is not in the record and the file.
WordMark NextByteMark(const EditorProfile& profile, const LoopState& state,
                      const platform::FileFacts& facts) {
  const int next = state.CursorOffset + 1;
  const std::int64_t place =
      std::int64_t{profile.RecordBaseOf(profile.Context, state.EntryIndex)} + next;
  if (facts.Regular && place >= facts.Size) return WordMark::kPastTheFile;
  if (next >= profile.RecordLength) return WordMark::kNextRecord;
  return WordMark::kNone;
}

// Without rows below the screen the lines are emptied, so that a terminal made taller later shows
// no facts of an older cursor place until the next key fills them.
bool LinesShown() {
  if (platform::LinesBelowShown()) return true;
  platform::SetLinesBelowScreen({}, {});
  return false;
}

}  // namespace

std::string FileLine(const platform::FileFacts& facts) {
  std::string line = facts.Path + "  ";
  // Under -R nothing is created: a missing file reads as zeros.
  if (!facts.Found && platform::ReadOnlyData()) return line + "not found; -R creates nothing";
  if (!facts.Found && facts.Creatable)
    return line + "not found: a load or an edit creates it empty";
  if (!facts.Found) return line + "not found, and it cannot be created here";
  if (!facts.Regular) return line + "not a regular file";
  line += Printed("%lld bytes = 0x%04llX", static_cast<long long>(facts.Size),
                  static_cast<unsigned long long>(facts.Size));
  if (!facts.Readable) return line + "  cannot be read";
  if (!facts.Writable) line += "  read-only";
  return line;
}

std::string PlaceText(int recordBase, int offset, bool withDecimal) {
  const long long place = static_cast<long long>(recordBase) + offset;
  if (!withDecimal) {
    return Printed("at 0x%04llX = 0x%04X + offset %03d", place, static_cast<unsigned>(recordBase),
                   offset);
  }
  return Printed("at 0x%04llX %lld = 0x%04X + offset %03d", place, place,
                 static_cast<unsigned>(recordBase), offset);
}

std::string ByteText(std::uint8_t value) {
  std::string bits;
  for (int bit = 7; bit >= 0; --bit) bits += (value >> bit) & 1 ? '1' : '0';
  return Printed("u8 %3u  s8 %+4d  bin %s  '", static_cast<unsigned>(value),
                 static_cast<int>(static_cast<std::int8_t>(value)), bits.c_str()) +
         static_cast<char>(value) + "'";
}

std::string WordText(std::uint8_t low, std::optional<std::uint8_t> high, WordMark mark) {
  if (!high) return "le16 --";
  const auto word = static_cast<std::uint16_t>(low | *high << 8);
  std::string text =
      Printed("le16 %04Xh %5u %+6d", static_cast<unsigned>(word), static_cast<unsigned>(word),
              static_cast<int>(static_cast<std::int16_t>(word)));
  if (mark == WordMark::kNextRecord) text += " (hi: next record)";
  if (mark == WordMark::kPastTheFile) text += " (hi: past the file)";
  return text;
}

std::string SelectionLine(int entryIndex, int recordBase, int recordLength,
                          const platform::FileFacts& facts) {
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
  const std::string file = FileLine(facts) + "  ";
  std::string line = file + PlaceText(recordBase, offset, true);
  if (line.size() > kLineWidth) line = file + PlaceText(recordBase, offset, false);
  return line;
}

void InspectCursor(const EditorProfile& profile, const LoopState& state) {
  if (!LinesShown()) return;
  const platform::FileFacts& facts = platform::KeptFileFactsOf(profile.WriteFileName);
  const int base = profile.RecordBaseOf(profile.Context, state.EntryIndex);
  std::string values = "--";
  if (const std::optional<std::uint8_t> byte = CellValue(state.CellText)) {
    values = ByteText(*byte) + "  " +
             WordText(*byte, NextByte(profile, state, facts), NextByteMark(profile, state, facts));
  }
  platform::SetLinesBelowScreen(FileAndPlaceLine(facts, base, state.CursorOffset), values);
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
