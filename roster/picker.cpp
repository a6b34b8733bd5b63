#include "roster/picker.h"

#include <cstdint>

#include "core/checked_write.h"
#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/grid.h"
#include "core/inspector.h"
#include "core/keys.h"
#include "core/layout.h"
#include "core/message_row.h"
#include "core/profile.h"
#include "core/select.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"
#include "roster/entries.h"

namespace roster {
namespace {

// Row 1 holds the entry's name bytes from core::kNameColumn, left of the frame's column, and its
// title right of it, from kTitleColumn; a load blanks kTitleBlanks columns from the one after the
// frame's.
constexpr int kTitleColumn = core::kFrameColumn + 2;
constexpr int kTitleBlanks = 19;

RosterEntry& EntryAt(RosterState& roster, int k) {
  return roster.RosterEntries[static_cast<std::size_t>(k - 1)];
}

// Below 1 wraps up by 16, above 15 down by 16, and 0 becomes 1.
int AdjustEntry(int n) {
  if (n < 1) n += 16;
  if (n > 15) {
    n -= 16;
    if (n == 0) n = 1;
  }
  return n;
}

// The list has entries 1 to 8 in its left column and 9 to 15 in its right one. Down goes from
// the foot of a column to its head, and past the last listed entry to the head of its column.
int EntryBelow(int e, int count) {
  int n = e == 8 ? 1 : e == 15 ? 9 : e + 1;
  if (n > count) n = n > 9 ? 9 : 1;
  return n;
}

// Up goes from the head of a column to its foot, then back to the last listed entry.
int EntryAbove(int e, int count) {
  int n = e == 1 ? 8 : e == 9 ? 15 : e - 1;
  while (n > count) --n;
  return n;
}

// Left and right both go to the entry beside in the other column (1 and 9, ..., 7 and 15);
// entry 8 has none, nor has an entry whose neighbour is not listed.
std::optional<int> EntryBeside(int e, int count) {
  if (e >= 9) return e - 8;
  if (e >= 1 && e <= 7 && e + 8 <= count) return e + 8;
  return std::nullopt;
}

// "<", the name and ">", padded to NameWidth + 2 columns.
void MarkEntry(RosterState& roster, int k) {
  const RosterEntry& entry = EntryAt(roster, k);
  const int padding = roster.NameWidth - static_cast<int>(entry.EntryName.size());
  platform::SetColors(core::HighlightColor);
  core::PutGlyphs(ListSlotRow(k), MarkerColumn(k),
                  "<" + entry.EntryName + ">" +
                      std::string(static_cast<std::size_t>(padding > 0 ? padding : 0), ' '));
}

// Overwrites the markers with blanks; the blanks of the mark's tail stay.
void UnmarkEntry(RosterState& roster, int k) {
  platform::SetColors(core::ListColor);
  core::PutGlyphs(ListSlotRow(k), MarkerColumn(k), " " + EntryAt(roster, k).EntryName + " ");
}

void OpenPicker(RosterState& roster, const core::LoopState& state, const std::string& description) {
  RosterEntry& current = EntryAt(roster, state.EntryIndex);
  // A name changed through the grid shows in the list from the next opening on.
  current.EntryName = EntryName(current.RecordBase, roster.NameWidth);

  platform::SetColors(core::FrameColor);
  if (state.LoadedFlag == 1) core::PutText(core::kNameRow, kTitleColumn, roster.RecordTitle);
  core::DrawPickerRows(state.CursorOffset, description);
}

// "15 of 20 entries listed" when the file declares more entries than the list holds.
std::string ListedNote(const RosterState& roster) {
  if (roster.EntryCount <= roster.ListedCount) return {};
  return std::to_string(roster.ListedCount) + " of " + std::to_string(roster.EntryCount) +
         " entries listed";
}

void SelectEntry(RosterState& roster, core::LoopState& state) {
  core::SelectRecord(
      state,
      [&roster](int k, bool marked) {
        if (marked) {
          MarkEntry(roster, k);
        } else {
          UnmarkEntry(roster, k);
        }
      },
      [&roster](int entry) {
        core::InspectSelection(ReadFileName, entry, RecordBaseOf(roster, entry), kEntryLength,
                               ListedNote(roster));
      },
      [&roster](int entry, const core::KeyToken& token) {
        return MoveEntry(token, entry, roster.ListedCount);
      },
      AdjustEntry);
}

// Prints every byte into the grid right after reading it; the name bytes also go to HeaderName.
void LoadEntry(RosterState& roster, core::LoopState& state) {
  platform::SetCursor(core::kNameRow, 1);
  platform::WriteText(std::string(core::kFrameColumn - 1, ' '));
  platform::SetCursor(core::kNameRow, core::kFrameColumn + 1);
  platform::WriteText(std::string(kTitleBlanks, ' '));

  std::string headerName;
  platform::ByteFile file = platform::OpenByteFile(ReadFileName);
  core::ShowLoadNotices(state, file);
  platform::SetCursor(core::kNameRow, core::kNameColumn);
  platform::WriteText(std::string(core::kNameFieldBlanks, ' '));
  const int base = RecordBaseOf(roster, state.EntryIndex);
  core::RenderGrid(kEntryLength, [&](int j) {
    const std::uint8_t byte = platform::ReadByteAt(file, base + j);
    // Unlike the list name, row 1 shows all 16 name bytes, a zero byte as a blank.
    if (j < kNameLength) headerName += byte == 0 ? ' ' : static_cast<char>(byte);
    return byte;
  });
  roster.RecordTitle = "Roster Entry " + std::to_string(state.EntryIndex);
  state.LoadedFile = file.identity;
  state.RecordPresent = core::PresentBytes(platform::ByteFileLength(file), base, kEntryLength);
  state.RecordName = headerName.substr(0, headerName.find_last_not_of(' ') + 1);
  platform::CloseByteFile(file);

  platform::SetColors(core::LabelColor);
  platform::SetCursor(core::kNameRow, kTitleColumn);
  platform::WriteText(roster.RecordTitle);
  platform::SetColors(core::HighlightColor, core::BackgroundColor);
  platform::SetCursor(core::kNameRow, core::kNameColumn);
  platform::WriteGlyphs(headerName);
}

}  // namespace

std::optional<int> MoveEntry(std::string_view token, int entry, int count) {
  std::optional<int> n;
  if (token == core::kStepDown) {
    n = EntryBelow(entry, count);
  } else if (token == core::kStepUp) {
    n = EntryAbove(entry, count);
  } else if (token == core::kStepRight || token == core::kStepLeft) {
    n = EntryBeside(entry, count);
  }
  if (!n) return std::nullopt;
  return AdjustEntry(*n);
}

void PickRecord(RosterState& roster, core::LoopState& state, const std::string& description) {
  OpenPicker(roster, state, description);
  SelectEntry(roster, state);
  LoadEntry(roster, state);
}

void ReloadEntry(RosterState& roster, core::LoopState& state) {
  LoadEntry(roster, state);
}

}  // namespace roster
