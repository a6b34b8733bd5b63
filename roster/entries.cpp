#include "roster/entries.h"

#include <cstdint>

#include "platform/devices/console.h"
#include "platform/files/byte_files.h"

namespace roster {

int ListSlotRow(int k) {
  return k <= 8 ? k + 2 : k - 6;
}

int ListSlotColumn(int k) {
  return k <= 8 ? 58 : 70;
}

int MarkerColumn(int k) {
  return ListSlotColumn(k) - 1;
}

std::string EntryName(int recordBase, int nameWidth) {
  platform::ByteFile file = platform::OpenByteFile(ReadFileName);
  std::string name;
  bool stopped = false;
  // Every byte of the field is read; after the first zero byte none is taken.
  for (int j = 0; j < nameWidth; ++j) {
    const std::uint8_t byte = platform::ReadByteAt(file, recordBase + j);
    if (byte == 0 || stopped) {
      stopped = true;
    } else {
      name += static_cast<char>(byte);
    }
  }
  platform::CloseByteFile(file);
  return name;
}

void ScanEntries(RosterState& state) {
  platform::ByteFile file = platform::OpenByteFile(ReadFileName);
  // The length is taken in full: a long file must not look short through a 16-bit view.
  const std::int64_t fileLength = platform::ByteFileLength(file);
  state.EntryCount = platform::ReadByteAt(file, 2);
  platform::CloseByteFile(file);
  state.NameWidth = state.EntryCount < 9 ? 16 : 10;

  int start = kFirstEntryBase;
  int k = 1;
  do {
    RosterEntry& entry = state.RosterEntries[static_cast<std::size_t>(k - 1)];
    entry.EntryName = EntryName(start, state.NameWidth);
    platform::SetCursor(ListSlotRow(k), ListSlotColumn(k));
    // Name bytes are shown as glyphs: a control byte in a name must not move or clear anything.
    platform::WriteGlyphs(entry.EntryName);
    entry.RecordBase = start;
    state.ListedCount = k;
    ++k;
    start += kEntryLength;
  } while (state.EntryCount >= k && fileLength > start && k <= kMaxListed);
}

int RecordBaseOf(const RosterState& state, int entryIndex) {
  return state.RosterEntries[static_cast<std::size_t>(entryIndex - 1)].RecordBase;
}

}  // namespace roster
