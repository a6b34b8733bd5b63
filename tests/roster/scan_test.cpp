/*
 * Checks the entry scan against synthetic roster files: which entries it lists, how it cuts their
 * names and where it prints them. Each test writes ROSTER.DAT, runs the scan on a fresh state
 * through the fixture's helper, then compares that state, the virtual console or both with values
 * worked out from the file. The tests that loop over cases reset the scripted platform before each
 * one, since their cases share one folder and one console.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "roster/entries.h"
#include "roster_fixture.h"

namespace {

using roster_fixture::LongNames;
using roster_fixture::RosterFile;
using testing_support::ScreenText;
using testing_support::WriteBytes;

class ScanTest : public testing_support::TempDirTest {
 protected:
  static roster::RosterState Scan() {
    roster::RosterState state;
    // Set ahead of the scan, as the listing test expects foreground 3 on the printed names.
    platform::SetColors(3, 1);
    roster::ScanEntries(state);
    return state;
  }
};

// ListSlot row and column and RecordBase of entries 1 to 15.
constexpr struct {
  // Slots run down rows 3 to 10 at column 58, then rows 3 to 9 at column 70. Bases start after the
  // 4 header bytes and step by 124, so entry 15 is at 4 + 14 * 124 = 1740.
  int row, column, base;
} kSlots[15] = {{3, 58, 4},    {4, 58, 128},  {5, 58, 252},  {6, 58, 376},  {7, 58, 500},
                {8, 58, 624},  {9, 58, 748},  {10, 58, 872}, {3, 70, 996},  {4, 70, 1120},
                {5, 70, 1244}, {6, 70, 1368}, {7, 70, 1492}, {8, 70, 1616}, {9, 70, 1740}};

struct ScanCase {
  const char* name;
  int declared;
  int held;        // entries written to the file
  int fileLength;  // the file is cut or padded to this length; -1 keeps it
  // Entry 1 is listed even with count 0 or a file that ends at the header. Later entries need
  // their first byte inside the file: entry 6 starts at 624, so 624 bytes list 5 entries and 625
  // list 6.
  int listed;
  // Follows the declared count, not the number listed: 12 declared with 5 listed still gives 10.
  int nameWidth;
};

TEST_F(ScanTest, ListsTheEntriesTheFileHoldsUpToFifteen) {
  const ScanCase cases[] = {
      {"count 0, header only", 0, 0, -1, 1, 16},
      {"count 0, entries held", 0, 3, -1, 1, 16},
      {"count 5", 5, 5, -1, 5, 16},
      {"count 8, one column", 8, 8, -1, 8, 16},
      {"count 9, two columns", 9, 9, -1, 9, 10},
      {"count 12", 12, 12, -1, 12, 10},
      {"count 12, 624 bytes", 12, 12, 624, 5, 10},
      {"count 12, 625 bytes", 12, 12, 625, 6, 10},
      {"count 20, first 15", 20, 20, -1, 15, 10},
      {"count 4 of 9 held", 4, 9, -1, 4, 16},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case that lists 4 entries runs after one that lists 15, so the blank check at its slot 5
    // holds only if the earlier names are gone.
    platform::script::ScriptReset();
    testing_support::Bytes data = RosterFile(c.declared, LongNames(c.held));
    if (c.fileLength >= 0) data.resize(static_cast<std::size_t>(c.fileLength));
    WriteBytes("ROSTER.DAT", data);
    const roster::RosterState state = Scan();
    EXPECT_EQ(state.EntryCount, c.declared);
    EXPECT_EQ(state.ListedCount, c.listed);
    EXPECT_EQ(state.NameWidth, c.nameWidth);
    for (int k = 1; k <= c.listed; ++k) {
      SCOPED_TRACE(k);
      const int row = kSlots[k - 1].row;
      const int column = kSlots[k - 1].column;
      EXPECT_EQ(roster::ListSlotRow(k), row);
      EXPECT_EQ(roster::ListSlotColumn(k), column);
      EXPECT_EQ(roster::MarkerColumn(k), column - 1);
      EXPECT_EQ(roster::RecordBaseOf(state, k), kSlots[k - 1].base);
      // With count 0 and a bare header, entry 1 is listed though none is held, so the index needs
      // this guard.
      std::string expected = k <= c.held ? LongNames(c.held)[k - 1] : "";
      if (c.fileLength >= 0) {
        // Name bytes past the end of the file read as zero and end the name.
        const int inFile = c.fileLength - kSlots[k - 1].base;
        // With 625 bytes, entry 6 has 625 - 624 = 1 name byte left and is expected to read "E".
        if (inFile < 16) expected.resize(static_cast<std::size_t>(std::max(inFile, 0)));
      }
      expected.resize(std::min(expected.size(), static_cast<std::size_t>(c.nameWidth)));
      EXPECT_EQ(state.RosterEntries[k - 1].EntryName, expected);
      EXPECT_EQ(ScreenText(row, column, column + c.nameWidth - 1),
                expected + std::string(c.nameWidth - expected.size(), ' '));
      if (!expected.empty()) {
        EXPECT_EQ(testing_support::Fg(row, column), 3);
      }
    }
    // Nothing is printed at the slot after the last listed entry (slot 9 lies inside 16-wide
    // names).
    if (c.listed < 15 && c.listed != 8) {
      // The table counts from 0, so this index is the slot after the last listed one; the bound of
      // 15 above keeps it inside the table.
      const auto& next = kSlots[c.listed];
      EXPECT_EQ(ScreenText(next.row, next.column, next.column + 9), std::string(10, ' '));
    }
  }
}

TEST_F(ScanTest, NameEndsAtTheFirstZeroByte) {
  const struct {
    const char* field;
    std::size_t length;
    const char* name;
  } cases[] = {
      {"AB\0CD", 5, "AB"},
      {"\0XYZ", 4, ""},
      {"0123456789ABCDEF", 16, "0123456789ABCDEF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    // The explicit length carries the bytes after the zero into the file; a plain C string would
    // stop there and the test would prove nothing.
    WriteBytes("ROSTER.DAT", RosterFile(2, {std::string(c.field, c.length), "NEXT"}));
    const roster::RosterState state = Scan();
    EXPECT_EQ(state.RosterEntries[0].EntryName, c.name);
    EXPECT_EQ(state.ListedCount, 2);
    EXPECT_EQ(ScreenText(3, 58, 73),
              std::string(c.name) + std::string(16 - std::strlen(c.name), ' '));
    EXPECT_EQ(ScreenText(4, 58, 61), "NEXT");
  }
}

TEST_F(ScanTest, ControlBytesInANameShowAsGlyphs) {
  platform::SetCursor(1, 1);
  platform::WriteText("KEEP");
  WriteBytes("ROSTER.DAT", RosterFile(1, {"A\x0C\x0D\x0A\x0B\x09Z"}));
  Scan();
  EXPECT_EQ(ScreenText(3, 58, 64), "A\x0C\x0D\x0A\x0B\x09Z");
  EXPECT_EQ(ScreenText(1, 1, 4), "KEEP");  // the form feed cleared nothing
  // A line feed or vertical tab that moved the cursor would have carried later characters below
  // row 3.
  EXPECT_EQ(ScreenText(4, 1, 80), std::string(80, ' '));
}

TEST_F(ScanTest, FileLengthIsTakenInFull) {
  // 65536 + 100 bytes: the low 16 bits alone would say 100 and end the scan after entry 1.
  WriteBytes("ROSTER.DAT", RosterFile(3, LongNames(3)));
  std::filesystem::resize_file("ROSTER.DAT", 65536 + 100);
  EXPECT_EQ(Scan().ListedCount, 3);
}

}  // namespace
