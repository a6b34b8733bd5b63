// The built-in pilot table of ACE.DAT and the layout the editor relies on.
#pragma once

#include <cstddef>

namespace ace {

// The data file the editor reads and writes, and its offset description file.
inline constexpr char DataFileName[] = "ACE.DAT";
inline constexpr char DescriptionFileName[] = "KVQ_ACE.DAT";

constexpr int kPilotCount = 25;
constexpr int kRecordLength = 93;
// Bytes written below this offset are echoed on row 1, offset k in column k + 2.
constexpr int kNameEchoLimit = 20;
// Screen rows of the grid from row 3, 16 offsets to a row.
constexpr int kGridRows = (kRecordLength - 1) / 16 + 1;
// The name area starts behind the 25 records and one further byte.
constexpr int kNameAreaStart = 2326;
// A name is scanned for at most the bytes that 16-bit name positions reach.
constexpr std::size_t kNameScanLimit = 32767;
// Row 1 shows the first name in columns 2 to 55: the journal names a pilot by as much of it.
constexpr std::size_t kFirstNameWidth = 54;
// Row 1 shows at most this much of the second name, from column 57.
constexpr std::size_t kSecondNameWidth = 24;
// Pilots 1 to kLeftColumnRows form the left column of the list, the rest the right column.
constexpr int kLeftColumnRows = 13;

struct AceRow {
  const char* Label;  // at most 8 characters in the left column, 12 in the right
  int RecordBase;     // 0-based file offset of the record's first byte
  char Letter;        // the picker letter that selects the row
};

// The 25 pilots in list order; each base is a different multiple of 93.
inline constexpr AceRow AceTable[kPilotCount] = {
    {"Pilot B1", 0x0516, 'B'}, {"Pilot B2", 0x085B, 'B'}, {"Pilot B3", 0x02E8, 'B'},
    {"Pilot B4", 0x045C, 'B'}, {"Pilot B5", 0x01D1, 'B'}, {"Pilot C", 0x07A1, 'C'},
    {"Pilot D1", 0x08B8, 'D'}, {"Pilot D2", 0x03A2, 'D'}, {"Pilot F", 0x05D0, 'F'},
    {"Pilot G1", 0x0174, 'G'}, {"Pilot G2", 0x062D, 'G'}, {"Pilot H", 0x0573, 'H'},
    {"Pilot I", 0x022E, 'I'},  {"Pilot L1", 0x028B, 'L'}, {"Pilot L2", 0x06E7, 'L'},
    {"Pilot M1", 0x07FE, 'M'}, {"Pilot M2", 0x03FF, 'M'}, {"Pilot M3", 0x04B9, 'M'},
    {"Pilot N", 0x0744, 'N'},  {"Pilot R1", 0x0117, 'R'}, {"Pilot R2", 0x0000, 'R'},
    {"Pilot R3", 0x068A, 'R'}, {"Pilot S", 0x0345, 'S'},  {"Pilot U", 0x005D, 'U'},
    {"Pilot V", 0x00BA, 'V'},
};

// Screen row and label column of list row i (1 to 25); the marker place is one column left.
constexpr int ListRow(int i) {
  return i <= kLeftColumnRows ? i + 2 : i - 11;
}
constexpr int ListColumn(int i) {
  return i <= kLeftColumnRows ? 58 : 68;
}

}  // namespace ace
