// The one checked, journaled write every verb that changes a byte goes through: an edit, U,
// --undo and an import. The change's journal entry is appended and synced first, then the byte
// is written and synced; it is written only into the file the change is for and only over the
// content the user saw (the whole record the grid shows, or, after the run, the byte the change
// left there).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

}  // namespace core
