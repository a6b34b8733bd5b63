#include "ace/picker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "ace/records.h"
#include "ace/table.h"
#include "core/byte_text.h"
#include "core/checked_write.h"
#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/grid.h"
#include "core/inspector.h"
#include "core/keys.h"
#include "core/layout.h"
#include "core/message_row.h"
#include "core/profile.h"
#include "core/prompt.h"
#include "core/select.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"

namespace ace {
namespace {

// Row 1 holds the first name in columns 2 to 55 and the second name in columns 57 to 80, on
// either side of the frame's column.
constexpr int kFirstNameColumn = core::kNameColumn;
constexpr int kSecondNameColumn = core::kFrameColumn + 1;
// Names are scanned in blocks.
constexpr std::size_t kNameBlock = 4096;

// Name bytes come from the data file: shown as glyphs, so no control code can act, and clipped
// so that no name runs into the frame or onto the next row.
void ShowName(int column, const std::string& name, std::size_t width) {
  core::PutGlyphs(core::kNameRow, column, std::string_view(name).substr(0, width));
}

void MarkRow(int i, bool marked) {
  platform::SetColors(marked ? core::HighlightColor : core::ListColor);
  const std::string label = AceTable[i - 1].Label;
  core::PutText(ListRow(i), ListColumn(i) - 1, marked ? "<" + label + ">" : " " + label + " ");
}

// A letter selects the first row of its group, or steps to the next row of the group when the
// selection is already in it; the last row of a group goes back to the first.
std::optional<int> LetterMove(int entry, char letter) {
  int first = 0;
  for (int i = 1; i <= kPilotCount; ++i) {
    if (AceTable[i - 1].Letter != letter) continue;
    if (first == 0) first = i;
    const bool nextInGroup = i < kPilotCount && AceTable[i].Letter == letter;
    if (i == entry && nextInGroup) return i + 1;
  }
  if (first == 0 || first == entry) return std::nullopt;
  return first;
}

// The new row for an arrow or a letter; nothing when the selection stays.
std::optional<int> PickerMove(int entry, const core::KeyToken& token) {
  const bool left = entry <= kLeftColumnRows;
  if (token == core::kStepDown) {
    if (entry == kLeftColumnRows) return 1;
    if (entry == kPilotCount) return kLeftColumnRows + 1;
    return entry + 1;
  }
  if (token == core::kStepUp) {
    if (entry == 1) return kLeftColumnRows;
    if (entry == kLeftColumnRows + 1) return kPilotCount;
    return entry - 1;
  }
  if (token == core::kStepRight || token == core::kStepLeft) {
    if (entry == kLeftColumnRows) return std::nullopt;
    return left ? entry + 13 : entry - 13;
  }
  if (token.size() == 1 && token[0] >= 'A' && token[0] <= 'Z') return LetterMove(entry, token[0]);
  return std::nullopt;
}

void OpenPicker(const PickerState& picker, const core::LoopState& state,
                const std::string& description) {
  platform::SetColors(core::FrameColor);
  if (state.LoadedFlag == 1) ShowName(kSecondNameColumn, picker.SecondNameText, kSecondNameWidth);
  core::DrawPickerRows(state.CursorOffset, description);
}

void SelectPilot(core::LoopState& state) {
  core::SelectRecord(
      state, MarkRow,
      [](int entry) {
        core::InspectSelection(DataFileName, entry, RecordBaseOf(entry), kRecordLength);
      },
      PickerMove, [](int previous) { return previous; });
}

// Reads one string from the name area, starting with the byte at offset, whatever it is, and
// ending before the next zero byte, in blocks. Returns the offset of that zero byte, or nothing
// when no zero byte came within kNameScanLimit bytes: the name is cut there.
std::optional<std::int64_t> ReadName(platform::ByteFile& file, std::int64_t offset,
                                     std::string& name) {
  std::array<std::uint8_t, kNameBlock> block{};
  while (name.size() < kNameScanLimit) {
    const std::size_t wanted = std::min(kNameBlock, kNameScanLimit - name.size());
    const std::size_t got = platform::ReadBlockAt(file, offset, std::span(block).first(wanted));
    // Bytes past the end of the file read as zero.
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(got),
              block.begin() + static_cast<std::ptrdiff_t>(wanted), 0);
    for (std::size_t i = 0; i < wanted; ++i) {
      if (block[i] == 0 && !name.empty()) return offset + static_cast<std::int64_t>(i);
      name += static_cast<char>(block[i]);
    }
    offset += static_cast<std::int64_t>(wanted);
  }
  return std::nullopt;
}

void LoadRecord(PickerState& picker, core::LoopState& state) {
  picker.FirstNameText.clear();
  platform::ByteFile file = platform::OpenByteFile(DataFileName);
  core::ShowLoadNotices(state, file);
  core::PutText(core::kNameRow, kFirstNameColumn, std::string(core::kNameFieldBlanks, ' '));
  const int base = RecordBaseOf(state.EntryIndex);
  std::string pointerLow;
  std::string pointerHigh;
  core::RenderGrid(kRecordLength, [&](int m) {
    const std::uint8_t value = platform::ReadByteAt(file, base + m);
    if (m == 4) pointerLow = core::HexByte(value);
    if (m == 5) pointerHigh = core::HexByte(value);
    return value;
  });
  // Positions in 64 bits: any pointer up to 65535 reaches its names, past 32767 as well.
  const std::int64_t pointer = core::HexValue(pointerHigh + pointerLow);
  const std::optional<std::int64_t> zero =
      ReadName(file, kNameAreaStart + pointer, picker.FirstNameText);
  // A first name cut at the limit has no zero byte to start the second one: that stays empty.
  picker.SecondNameText.clear();
  if (zero) ReadName(file, *zero, picker.SecondNameText);
  state.LoadedFile = file.identity;
  state.RecordPresent = core::PresentBytes(platform::ByteFileLength(file), base, kRecordLength);
  state.RecordName = PilotName(picker.FirstNameText, picker.SecondNameText);
  platform::CloseByteFile(file);
}

// Shows the pilot of EntryIndex: its record read afresh when reload, else only its names again.
void LoadPilot(PickerState& picker, core::LoopState& state, bool reload) {
  // The second name's place is cleared up to column 80, so no letters of a longer name remain.
  core::PutText(core::kNameRow, 1, std::string(core::kFrameColumn - 1, ' '));
  core::PutText(core::kNameRow, kSecondNameColumn, std::string(kSecondNameWidth, ' '));
  if (reload) LoadRecord(picker, state);
  platform::SetColors(core::LabelColor);
  ShowName(kSecondNameColumn, picker.SecondNameText, kSecondNameWidth);
  platform::SetColors(core::HighlightColor, core::BackgroundColor);
  ShowName(kFirstNameColumn, picker.FirstNameText, kFirstNameWidth);
}

}  // namespace

int RecordBaseOf(int entryIndex) {
  return AceTable[entryIndex - 1].RecordBase;
}

void PickRecord(PickerState& picker, core::LoopState& state, const std::string& description) {
  OpenPicker(picker, state, description);
  SelectPilot(state);
  LoadPilot(picker, state, state.EntryIndex != state.PreviousEntry);
}

void ReloadPilot(PickerState& picker, core::LoopState& state) {
  LoadPilot(picker, state, true);
}

}  // namespace ace
