#include "core/undo.h"

#include <cstdint>
#include <string>

#include "core/byte_text.h"
#include "core/checked_write.h"
#include "core/colors.h"
#include "core/grid.h"
#include "core/inspector.h"
#include "core/journal.h"
#include "core/layout.h"
#include "core/message_row.h"
#include "core/prompt.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"
#include "platform/files/data_write.h"

namespace core {
namespace {

// " in Name" for a change in a record other than the one shown.
std::string Elsewhere(const RunJournal& journal, const JournalEntry& entry) {
  return " in " + RecordCalledIn(journal, entry.RecordNumber, entry.RecordName);
}

// Puts the cursor on offset k of the record on screen, its cell read afresh from the console.
void CursorTo(const EditorProfile& profile, const OffsetDescriptions& descriptions,
              LoopState& state, int k) {
  state.CursorOffset = k;
  MoveCursor(state, k, descriptions[static_cast<std::size_t>(k)], false);
  InspectCursor(profile, state);
}

// Shows value in the highlighted cell of offset k, and on row 1 for a name byte.
void ShowRestored(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                  LoopState& state, int k, std::uint8_t value) {
  state.CellText = HexByte(value);
  MoveCursor(state, k, descriptions[static_cast<std::size_t>(k)], false);
  EchoNameByte(profile, k, value);
}

}  // namespace

void UndoLatest(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                LoopState& state) {
  RunJournal& journal = state.Journal;
  if (platform::ReadOnlyData()) {
    ShowReadOnlyRefusal();
    return;
  }
  if (journal.Changes.empty()) {
    ShowNothingToUndo();
    return;
  }
  const RunChange change = journal.Changes.back();
  const JournalEntry& e = change.Entry;
  const bool shown = state.EntryIndex == e.RecordNumber &&
                     profile.RecordBaseOf(profile.Context, state.EntryIndex) == change.RecordBase;
  // Every byte U writes is at a place the user sees: the change's record is loaded when another
  // one is shown, and the cursor stands on the byte.
  if (!shown) {
    state.EntryIndex = e.RecordNumber;
    profile.ReloadRecord(profile.Context, state);
    state.CellText.clear();
  }
  CursorTo(profile, descriptions, state, e.RecordOffset);
  const std::string name = shown ? "" : Elsewhere(journal, e);
  if (!platform::SameFile(e.Identity, 0, state.LoadedFile)) {
    ShowNotChangedBack(journal.DataName + " is another file since the change");
    return;
  }
  const auto now = static_cast<std::uint8_t>(HexValue(state.CellText));
  if (now != e.NewValue) {
    ShowNotChangedBack("Offset " + OffsetLabel(e.RecordOffset) + " holds " + HexByte(now) +
                           ", not " + HexByte(e.NewValue),
                       name);
    return;
  }
  // The cursor waits on the message row, so that a report lands below it.
  platform::SetCursor(kMessageRow, 1);
  const platform::WriteResult result =
      WriteFromGrid(profile, state, UndoEntryOf(e, journal.Program, EntryKind::kUndo));
  if (result.verdict == platform::WriteVerdict::kChanged) {
    RedrawChangedRecord(profile, state);
    state.KeepMessage = false;
    state.PendingCursor = state.CursorOffset;
    return;
  }
  if (result.verdict == platform::WriteVerdict::kOtherFile ||
      result.verdict == platform::WriteVerdict::kGone) {
    ShowNotChangedBack(journal.DataName + " is another file since it was read");
    return;
  }
  if (result.verdict != platform::WriteVerdict::kWritten) platform::FailWrite(result);
  const std::string reason = JournalFailure(journal, result);
  journal.Changes.pop_back();

  ShowChangedBack(e.RecordOffset, HexByte(e.NewValue), HexByte(e.OldValue), name, reason);
  ShowRestored(profile, descriptions, state, e.RecordOffset, e.OldValue);
  InspectCursor(profile, state);
}

}  // namespace core
