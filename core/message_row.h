// Row 22, the message row: what the editor says there after an edit, a U, a refused write and at
// a record load. Each text is padded to the width of the row, so that nothing of an older message
// stays beside it.
#pragma once

#include <string_view>

#include "core/loop_state.h"
#include "platform/files/byte_files.h"

namespace core {

// "Offset 012 changed from 28 to 3F", labels and values in their colors, then "; no undo: " and
// journalFailure when the journal could not take the change.
void ShowChanged(int offset, std::string_view from, std::string_view to,
                 std::string_view journalFailure);

// U: "Offset 012 changed back from 3F to 28", then elsewhere (" in Pilot B1 ...", where the
// change was made in another record than the one shown) and "; not in the journal: " and
// journalFailure when the journal could not take the undo; cut at the end of the row.
void ShowChangedBack(int offset, std::string_view from, std::string_view to,
                     std::string_view elsewhere, std::string_view journalFailure);
// U with no change of this run left to take back.
void ShowNothingToUndo();
// U refused: why, then ": not changed back" and elsewhere as glyphs.
void ShowNotChangedBack(std::string_view why, std::string_view elsewhere = {});

// The checked write found the record on disk changed since it was read: nothing was written.
void ShowChangedOnDisk(std::string_view dataName);

// Row 22 at a record load: under -R that nothing is written; otherwise empty, or the notice that
// the data file was created empty (once) or that it cannot be written here.
void ShowLoadNotices(LoopState& state, const platform::ByteFile& file);

// Row 22 where -R refuses an edit.
void ShowReadOnlyRefusal();

}  // namespace core
