// ROSTER.DAT as the roster editor sees it: the entry count at offset 2, entries of 124 bytes from
// offset 4, each beginning with a 16-byte name field. The scan lists at most 15 entries.
#pragma once

#include <array>
#include <string>

namespace roster {

constexpr int kEntryLength = 124;
// The name field: an entry's first 16 bytes. The byte behind it is never edited.
constexpr int kNameLength = 16;
// Bytes written below this offset are echoed on row 1, offset k in column k + 2.
constexpr int kNameEchoLimit = 17;
// Screen rows of the grid from row 3, 16 offsets to a row.
constexpr int kGridRows = (kEntryLength - 1) / 16 + 1;
constexpr int kFirstEntryBase = 4;
constexpr int kMaxListed = 15;
// Every read opens the roster under this name; writes go through the profile under the other.
inline constexpr char ReadFileName[] = "ROSTER.DAT";
inline constexpr char WriteFileName[] = "roster.DAT";
// The offset description file.
inline constexpr char DescriptionFileName[] = "KVQ_ROS.DAT";

struct RosterEntry {
  std::string EntryName;  // 0 to NameWidth characters, up to the first zero byte
  int RecordBase = 0;     // 0-based file offset of the entry's first byte
};

// The scan's results and the loaded entry's title, kept for the whole run. The start-up owns them
// and hands them over with the profile.
struct RosterState {
  int EntryCount = 0;                                   // unsigned 8-bit count the roster declares
  int NameWidth = 16;                                   // 16 below 9 entries, otherwise 10
  int ListedCount = 0;                                  // entries the scan listed: 1 to 15
  std::array<RosterEntry, kMaxListed> RosterEntries{};  // entry k at index k - 1
  std::string RecordTitle;  // "Roster Entry " and the loaded EntryIndex, shown on row 1
};

// The ListSlot of entry k (1 to 15) and its marker place, the column in front of it.
int ListSlotRow(int k);
int ListSlotColumn(int k);
int MarkerColumn(int k);

// The entry name rule: at most nameWidth bytes from recordBase, ending at the first zero byte.
// Opens and closes ROSTER.DAT.
std::string EntryName(int recordBase, int nameWidth);

// Reads EntryCount, lists the entries the file holds (at most 15, always at least entry 1) into
// state and prints each name at its ListSlot in the current color.
void ScanEntries(RosterState& state);

// The RecordBase of a listed entry (1 to ListedCount).
int RecordBaseOf(const RosterState& state, int entryIndex);

}  // namespace roster
