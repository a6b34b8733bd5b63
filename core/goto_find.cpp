#include "core/goto_find.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "core/byte_text.h"
#include "core/checked_write.h"
#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/grid.h"
#include "core/keys.h"
#include "core/layout.h"
#include "core/loop_state.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"

namespace core {
namespace {

// Offsets are below 1000, as their three-digit labels on row 21; a byte is two hexadecimal digits.
constexpr std::size_t kOffsetDigits = 3;
constexpr std::size_t kValueDigits = 2;

void ClearRow(int row) {
  PutText(row, 1, std::string(kScreenWidth, ' '));
}

// Row 23 as at start-up: the help line and the exit hint.
void GiveHelpLineBack() {
  ClearRow(kPromptRow);
  platform::SetColors(LabelColor);
  PutText(kPromptRow, 1, HelpLine);
  PutText(kPromptRow, kExitHintColumn, ExitHintAfterEntry);
}

bool IsDecimalDigit(int c) {
  return c >= '0' && c <= '9';
}

// Rows 22 and 23 cleared and label on row 23, then digits read into the field behind it: a digit
// is taken while fewer than width are typed, Backspace takes the last one back, Enter ends the
// prompt with the digits when accept takes them; every other key beeps. Esc gives nothing.
template <class Accept>
std::optional<std::string> ReadField(std::string_view label, std::size_t width,
                                     bool (*isDigit)(int), Accept accept) {
  ClearRow(kMessageRow);
  ClearRow(kPromptRow);
  platform::SetColors(LabelColor);
  PutText(kPromptRow, 1, label);
  const int column = static_cast<int>(label.size()) + 1;
  std::string digits;
  for (;;) {
    platform::SetCursor(kPromptRow, column);
    platform::SetColors(HighlightColor);
    platform::WriteText(digits + std::string(width - digits.size(), '.') + " ");
    const KeyToken token = ReadKeyToken(platform::CursorKeys::kMayWrite, DropNotice::kShown);
    if (token == kTokenEsc) return std::nullopt;
    if (token == kTokenEnter) {
      if (accept(digits)) return digits;
      WarningBeep();
    } else if (token == kTokenBackspace && !digits.empty()) {
      digits.pop_back();
    } else if (token.size() == 1 && isDigit(static_cast<unsigned char>(token[0])) &&
               digits.size() < width) {
      digits += token[0];
    } else {
      WarningBeep();
    }
  }
}

// Row 22: the pieces in their colors, then blanks to the row's end, so that nothing of a notice
// the load wrote stays.
void ShowMessage(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  // Each piece is clipped to the row, so that a long record name never runs onto row 23.
  std::size_t used = 0;
  for (const auto& [color, text] : pieces) {
    const std::string_view shown = text.substr(0, kScreenWidth - used);
    platform::SetColors(color);
    PutText(kMessageRow, static_cast<int>(used) + 1, shown);
    used += shown.size();
  }
  platform::SetColors(LabelColor);
  if (used < kScreenWidth) {
    PutText(kMessageRow, static_cast<int>(used) + 1, std::string(kScreenWidth - used, ' '));
  }
}

// Whether the cell of offset k shows text.
bool CellShows(int k, std::string_view text) {
  return ShownCellText(k) == text;
}

// The first offset from..to (both included) whose cell on screen shows text.
std::optional<int> OffsetOnScreen(int from, int to, std::string_view text) {
  for (int k = from; k <= to; ++k) {
    if (CellShows(k, text)) return k;
  }
  return std::nullopt;
}

// The first offset the cursor can stand on whose byte is value in the record at base of the file.
std::optional<int> OffsetInFile(const EditorProfile& profile, platform::ByteFile& file,
                                std::int64_t base, std::uint8_t value) {
  std::array<std::uint8_t, kLongestRecord> bytes{};  // bytes past the file's end stay 0
  const std::size_t length = std::min(static_cast<std::size_t>(profile.RecordLength), bytes.size());
  platform::ReadBlockAt(file, base, std::span(bytes).first(length));
  for (std::size_t k = static_cast<std::size_t>(profile.FirstOffset); k < length; ++k) {
    if (bytes[k] == value) return static_cast<int>(k);
  }
  return std::nullopt;
}

// The first place holding value in the records after the loaded one, in the picker's order from
// EntryIndex + 1 round to EntryIndex - 1.
std::optional<RecordPlace> PlaceInOtherRecords(const EditorProfile& profile, int entryIndex,
                                               std::uint8_t value) {
  const int count = profile.RecordCount(profile.Context);
  if (count < 2) return std::nullopt;
  platform::ByteFile file = platform::OpenByteFile(profile.WriteFileName);
  std::optional<RecordPlace> place;
  for (int step = 1; step < count && !place; ++step) {
    const int entry = (entryIndex - 1 + step) % count + 1;
    const std::int64_t base = profile.RecordBaseOf(profile.Context, entry);
    if (const std::optional<int> k = OffsetInFile(profile, file, base, value)) place = {entry, *k};
  }
  platform::CloseByteFile(file);
  return place;
}

}  // namespace

std::optional<int> GoToPrompt(const EditorProfile& profile) {
  int target = 0;
  const std::optional<std::string> digits =
      ReadField("Go to offset: ", kOffsetDigits, IsDecimalDigit, [&](const std::string& typed) {
        if (typed.empty()) return false;
        target = std::stoi(typed);
        return target >= profile.FirstOffset && target < profile.RecordLength;
      });
  GiveHelpLineBack();
  if (!digits) return std::nullopt;
  return target;
}

std::optional<RecordPlace> FindNext(const EditorProfile& profile, const LoopState& state,
                                    std::uint8_t value) {
  const std::string text = HexByte(value);
  const int k = state.CursorOffset;
  if (const std::optional<int> after = OffsetOnScreen(k + 1, profile.RecordLength - 1, text)) {
    return RecordPlace{state.EntryIndex, *after};
  }
  if (const std::optional<RecordPlace> other =
          PlaceInOtherRecords(profile, state.EntryIndex, value)) {
    return other;
  }
  if (const std::optional<int> before = OffsetOnScreen(profile.FirstOffset, k, text)) {
    return RecordPlace{state.EntryIndex, *before};
  }
  return std::nullopt;
}

void FindPrompt(const EditorProfile& profile, LoopState& state) {
  const std::optional<std::string> digits =
      ReadField("Find byte: ", kValueDigits, IsHexDigit, [&](const std::string& typed) {
        return typed.size() == kValueDigits || (typed.empty() && state.FindValue != kNoFindValue);
      });
  GiveHelpLineBack();
  if (!digits) return;
  if (!digits->empty()) state.FindValue = HexValue(*digits);
  const auto value = static_cast<std::uint8_t>(state.FindValue);
  const std::string text = HexByte(value);
  const std::optional<RecordPlace> place = FindNext(profile, state, value);
  if (!place) {
    ShowMessage({{HighlightColor, text}, {LabelColor, " is in no record"}});
    return;
  }
  if (place->EntryIndex != state.EntryIndex) {
    state.EntryIndex = place->EntryIndex;
    profile.ReloadRecord(profile.Context, state);
    state.CellText.clear();
  }
  state.PendingCursor = place->Offset;
  const std::string offset = OffsetLabel(place->Offset);
  const std::string record =
      " of " + RecordCalledIn(state.Journal, state.EntryIndex, state.RecordName);
  ShowMessage({{LabelColor, "Found "},
               {HighlightColor, text},
               {LabelColor, " at offset "},
               {HighlightColor, offset},
               {LabelColor, record}});
}

}  // namespace core
