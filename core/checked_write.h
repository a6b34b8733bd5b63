// The one checked, journaled write every verb that changes a byte goes through: an edit, U,
// --undo and an import. The change's journal entry is appended and synced first, then the byte
// is written and synced; it is written only into the file the change is for and only over the
// content the user saw (the whole record the grid shows, or, after the run, the byte the change
// left there). This is the core's half: the entry and the request are made here, and what the
// grid does with the answer; platform::WriteCheckedByte checks the file and holds the journal line
// and the byte in one critical section.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/journal.h"
#include "core/profile.h"
#include "platform/files/data_write.h"

namespace core {

struct LoopState;

// The longest record the grid holds.
constexpr std::size_t kLongestRecord = 128;

// The record as the grid shows it: its file offset, its bytes read back from the cells, and how
// many of them lay inside the file when it was read.
struct ShownRecord {
  std::int64_t Base = 0;
  std::array<std::uint8_t, kLongestRecord> Bytes{};
  std::size_t Length = 0;
  std::size_t Present = 0;
};
ShownRecord ReadShownRecord(const EditorProfile& profile, const LoopState& state);

// How many of a record's length bytes from base lie inside a file of fileLength bytes.
std::size_t PresentBytes(std::int64_t fileLength, std::int64_t base, int length);

// The time an entry's Id was stamped, in nanoseconds since the epoch; 0 when it names none.
std::int64_t StampTime(const JournalEntry& entry);

// Appends entry to the journal, synced, then writes entry.NewValue at entry.FileOffset of the
// file dataName reaches, when it is still entry.Identity and, with shown, the record is on the
// disk as the grid shows it; without shown, when the byte lies inside the file and still holds
// entry.OldValue. taken is when entry.Identity was taken, for an identity without a birth time.
platform::WriteResult WriteChange(std::string_view dataName, const JournalEntry& entry,
                                  const ShownRecord* shown, std::int64_t taken = 0);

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

// The pieces WriteJournaled is made of, for U, which writes an undo entry over the record shown.
// Writes entry through the one checked write over the record the grid shows. A byte written at or
// past the record's end inside the file extends what lies inside it.
platform::WriteResult WriteFromGrid(const EditorProfile& profile, LoopState& state,
                                    const JournalEntry& entry);
// The record on disk is no longer the one shown: it is read again and drawn as it is now, and
// row 22 says why nothing was written (KeepMessage is set).
void RedrawChangedRecord(const EditorProfile& profile, LoopState& state);
// Empty when the journal took the entry of result; otherwise the first failure of the run is
// noted for standard error at the end and the short reason for row 22 is given.
std::string JournalFailure(RunJournal& journal, const platform::WriteResult& result);

}  // namespace core
