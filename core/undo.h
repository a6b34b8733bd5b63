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
#include "platform/files/byte_files.h"

namespace core {

// Sets up the run's journal for a program and its options; with ReadOnly, data files are opened
// for reading only from now on.
// The program's name, data file and record word come from facts.
void BeginRunJournal(RunJournal& journal, const ProgramFacts& facts, const RunOptions& options);

// Writes newValue at fileOffset of the loaded record through the one checked write: the entry
// is appended to the journal, synced, then the byte is written; an ending signal waits until both
// are on the disk. When the record on disk is no longer the one the grid shows, nothing is
// written: the record is drawn again as it is now, row 22 says why (KeepMessage is set) and the
// result is false. Any other refusal ends the program with the error report. journalFailure is
// empty when the entry is in the journal (U can then take it back), otherwise the short reason to
// show on row 22; the long one goes to standard error at the end. A journal failure never stops
// the write.
bool WriteJournaled(const EditorProfile& profile, LoopState& state, std::int64_t fileOffset,
                    std::uint8_t oldValue, std::uint8_t newValue, std::string& journalFailure);

// Row 22 from column 1: "Offset 012", then changed (" changed from " or " changed back from "),
// then from, " to " and to, labels and values in their colors. Returns the column after it.
int ShowChange(std::string_view changed, int offset, std::string_view from, std::string_view to);

// U in the grid: takes back the newest change of this run not yet taken back, when its byte still
// holds the value the change wrote, and says on row 22 what happened. The change's record is
// loaded first when another one is shown, and the cursor put on its byte.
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
// printed as history shows it. A change that cannot be taken back (its byte changed since, its
// file replaced or shortened, its offset in no record) is named on stderr, marked kept in the
// journal and passed over, with every older change of the same byte. 0 when at least one was
// taken back and none passed over, else 1.
int UndoAfterRun(const ProgramFacts& facts, int count);

}  // namespace core
