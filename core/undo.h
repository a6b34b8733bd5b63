// Taking changes back: the journal entry made before each written byte, U in the grid for this
// run's changes, --history and --undo after the run, and the notices row 22 gives at a load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/arguments.h"
#include "core/descriptions.h"
#include "core/loop.h"
#include "core/profile.h"
#include "platform/files.h"

namespace core {

// Sets up the run's journal for a program and its options; with ReadOnly, data files are opened
// for reading only from now on.
// The program's name, data file and record word come from facts.
void BeginRunJournal(RunJournal& journal, const ProgramFacts& facts, const RunOptions& options);

// Appends the entry for a change at fileOffset of the loaded record, synced, then writes newValue
// there in file; an ending signal waits until both are on the disk. Returns an empty text when
// the entry is in the journal (U can then take it back), otherwise the short reason to show on
// row 22; the long one goes to standard error at the end. A journal failure never stops the write.
std::string WriteJournaled(const EditorProfile& profile, LoopState& state, platform::ByteFile& file,
                           std::int64_t fileOffset, std::uint8_t oldValue, std::uint8_t newValue);

// Row 22 from column 1: "Offset 012", then changed (" changed from " or " changed back from "),
// then from, " to " and to, labels and values in their colors. Returns the column after it.
int ShowChange(std::string_view changed, int offset, std::string_view from, std::string_view to);

// U in the grid: takes back the newest change of this run not yet taken back, when its byte still
// holds the value the change wrote, and says on row 22 what happened.
void UndoLatest(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                LoopState& state);

// Row 22 at a record load: under -R that nothing is written; otherwise empty, or the notice that
// the data file was created empty (once) or that it cannot be written here.
void ShowLoadNotices(LoopState& state, const platform::ByteFile& file);

// Row 22 where -R refuses an edit.
void ShowReadOnlyRefusal();

// --history: the journal's entries for the data file of the current folder on stdout. Status 0,
// or 1 when the journal or stdout fails.
int PrintHistory(const ProgramFacts& facts);
// --undo, --undo=N: takes back the newest count changes not taken back, newest first, each
// printed as history shows it. 0 when at least one was taken back and none refused, else 1.
int UndoAfterRun(const ProgramFacts& facts, int count);

}  // namespace core
