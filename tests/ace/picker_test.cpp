// Picking a pilot by arrows and letters, loading its record and names, and the skipped reload.
#include <string>
#include <vector>

#include "ace_fixture.h"
#include "core/byte_text.h"
#include "core/grid.h"
#include "core/keys.h"

namespace ace_test {
namespace {

using testing_support::ColorsAre;
using testing_support::ReadBytes;
using testing_support::ScreenText;
using testing_support::WriteBytes;

// The list row whose marker place holds "<", or 0 when none; -1 when more than one does.
int MarkedRow() {
  int marked = 0;
  for (int i = 1; i <= 25; ++i) {
    if (platform::CellAt(kListPlace[i - 1].row, kListPlace[i - 1].marker).code != '<') continue;
    // A second marker turns the result into -1, which then stays because it is no longer 0:
    // markers in rows 2 and 5 give 2, then -1.
    marked = marked == 0 ? i : -1;
  }
  return marked;
}

struct PickCase {
  const char* name;
  const char* keys;  // before Enter; ^ _ < > are arrows
  int row;           // the row marked and then loaded
  int slot;          // the record slot of that row (RecordBase / 93)
};

// Test listings name a case by its name instead of dumping its bytes.
void PrintTo(const PickCase& c, std::ostream* out) {
  *out << c.name;
}

class PickTest : public AceTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, MarksAndLoadsTheChosenPilot) {
  const PickCase& c = GetParam();
  WriteBytes("ACE.DAT", StandardAceFile());
  Keys(c.keys);
  int markedBeforeEnter = 0;
  platform::script::ScriptAction([&] { markedBeforeEnter = MarkedRow(); });
  Keys("\r");
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(markedBeforeEnter, c.row);
  EXPECT_EQ(MarkedRow(), 0);
  const auto& place = kListPlace[c.row - 1];
  EXPECT_TRUE(ColorsAre(place.row, place.marker + 1, place.marker + 7, 3, 1));
  const int slot = c.slot;
  EXPECT_EQ(ScreenText(3, 2, 3), core::HexByte(static_cast<std::uint8_t>(slot)));
  const std::string number = (slot < 10 ? "0" : "") + std::to_string(slot);
  EXPECT_EQ(ScreenText(1, 2, 9), "First " + number);
  EXPECT_EQ(ScreenText(1, 58, 66), "Second " + number);
}

// A letter steps through the rows of its group and wraps: from row 3, six presses of B give 4, 5,
// 1, 2, 3, 4. Left and right move by 13 rows, so 2262 goes from row 1 to 2, 3, 16 and 17. Row 13
// has no neighbour because the right column ends at row 25.
const PickCase kPickCases[] = {
    {"EnterAlone", "", 1, 14},
    {"Down", "{Down}", 2, 23},
    {"UpWrapsLeftColumn", "{Up}", 13, 6},
    {"DownWrapsLeftColumn", "{Down*13}", 1, 14},
    {"RightFromOne", "{Right}", 14, 7},
    {"LeftFromOne", "{Left}", 14, 7},
    {"RowThirteenHasNoSide", "{Up}{Right}{Left}", 13, 6},
    {"UpWrapsRightColumn", "{Right}{Up}", 25, 2},
    {"LeftFromTwentyFive", "{Right}{Up}{Left}", 12, 15},
    {"DownWrapsRightColumn", "{Right}{Up}{Down}", 14, 7},
    {"DigitKeysActAsArrows", "2262", 17, 11},
    {"OtherKeysStay", "XZ9\t", 1, 14},
    {"EscStaysInFirstCall", "{Down}\x1b", 2, 23},
    {"SixBsFromThree", "{Down*2}BBBBBB", 4, 12},
    {"BStartsGroup", "VB", 1, 14},
    {"C", "C", 6, 21},
    {"CStays", "CC", 6, 21},
    {"D", "D", 7, 24},
    {"DD", "DD", 8, 10},
    {"DDD", "DDD", 7, 24},
    {"F", "F", 9, 16},
    {"GG", "GG", 11, 17},
    {"H", "H", 12, 15},
    {"I", "I", 13, 6},
    {"L", "L", 14, 7},
    {"LL", "LL", 15, 19},
    {"MMM", "MMM", 18, 13},
    {"MMMM", "MMMM", 16, 22},
    {"N", "N", 19, 20},
    {"RR", "RR", 21, 0},
    {"RRRR", "RRRR", 20, 3},
    {"S", "S", 23, 9},
    {"U", "U", 24, 1},
    {"V", "V", 25, 2},
    {"LowerCase", "mm", 17, 11},
};

INSTANTIATE_TEST_SUITE_P(Keys, PickTest, ::testing::ValuesIn(kPickCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(AceTest, LoadShowsGridColumnsNamesAndEditingColors) {
  WriteBytes("ACE.DAT", StandardAceFile());
  Keys("\r");
  ASSERT_TRUE(Run().exhausted);

  // Pilot B1 lies in slot 14; its names start at 14 * 32 = 0x01C0.
  const char* grid[6] = {
      " 0E 01 02 03   C0 01 06 07   08 09 0A 0B   0C 0D 0E 0F ",
      " 10 11 12 13   14 15 16 17   18 19 1A 1B   1C 1D 1E 1F ",
      " 20 21 22 23   24 25 26 27   28 29 2A 2B   2C 2D 2E 2F ",
      " 30 31 32 33   34 35 36 37   38 39 3A 3B   3C 3D 3E 3F ",
      " 40 41 42 43   44 45 46 47   48 49 4A 4B   4C 4D 4E 4F ",
      " 50 51 52 53   54 55 56 57   58 59 5A 5B   5C          ",
  };
  // Screen row r + 3 shows the offsets from r * 16 on. Offsets 4 and 5 hold the name pointer with
  // its low byte first, hence C0 01. A record has 93 bytes, so the last row stops after 13 of
  // them, at offset 5C.
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r + 3);
    EXPECT_EQ(ScreenText(r + 3, 1, 56), std::string(grid[r]) + "\xB3");
    // Row 3 is left out because the inverse cursor cells interrupt its colors; its parts are
    // checked after the loop.
    if (r > 0) {
      EXPECT_TRUE(ColorsAre(r + 3, 1, r == 5 ? 46 : 55, 7, 1));
    }
  }
  // The cursor starts on offset 1, drawn inverse.
  EXPECT_TRUE(ColorsAre(3, 4, 7, 1, 7));
  EXPECT_TRUE(ColorsAre(3, 8, 55, 7, 1));
  EXPECT_TRUE(ColorsAre(3, 2, 3, 7, 1));

  EXPECT_EQ(Row1(1, 10), " First 14 ");
  EXPECT_EQ(ScreenText(1, 10, 55), std::string(46, ' '));
  // The zero byte that ends the first name is drawn in front of the second one. CellAt gives its
  // raw code 0, while ReadCell gives a blank for the same cell.
  EXPECT_EQ(platform::CellAt(1, 57).code, 0);
  EXPECT_EQ(platform::ReadCell(1, 57), ' ');
  EXPECT_EQ(ScreenText(1, 58, 80), "Second 14" + std::string(14, ' '));
  EXPECT_TRUE(ColorsAre(1, 2, 9, 14, 1));
  EXPECT_TRUE(ColorsAre(1, 58, 66, 15, 1));

  EXPECT_EQ(ScreenText(21), "Offset: 001 - Opening byte" + std::string(54, ' '));
  EXPECT_TRUE(ColorsAre(21, 1, 8, 15, 1));
  EXPECT_TRUE(ColorsAre(21, 9, 80, 14, 1));
  EXPECT_TRUE(ColorsAre(23, 1, 79, 15, 1));
}

// After "L", Esc or Enter on the loaded pilot closes the picker without reading the file again:
// a byte and a name changed behind the editor's back stay unseen until the pilot is loaded anew.
class NoReloadTest : public AceTest, public ::testing::WithParamInterface<char> {};

TEST_P(NoReloadTest, LoadedPilotIsNotReadAgain) {
  testing_support::Bytes bytes = StandardAceFile();
  WriteBytes("ACE.DAT", bytes);
  bytes[14 * kRecordLength + 10] = 0xAA;
  Put(bytes, kNameArea + 14 * 32, std::string("Changed"));
  Keys("\r");
  Keys("L");
  platform::script::ScriptAction([&] { WriteBytes("ACE.DAT", bytes); });
  Keys(std::string(1, GetParam()));
  std::string gridAfter, namesAfter, instructionAfter;
  platform::script::ScriptAction([&] {
    gridAfter = ScreenText(3, 35, 37);
    namesAfter = ScreenText(1, 2, 9) + "|" + ScreenText(1, 58, 66);
    instructionAfter = ScreenText(1, 10, 55);
  });
  Keys("L{Down}\rL{Up}\r");
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(gridAfter, " 0A");
  EXPECT_EQ(namesAfter, "First 14|Second 14");
  EXPECT_EQ(instructionAfter, std::string(46, ' '));
  // Loaded again after another pilot, the record shows what the file holds.
  EXPECT_EQ(ScreenText(3, 35, 37), " AA");
  EXPECT_EQ(ScreenText(1, 2, 8), "Changed");
}

INSTANTIATE_TEST_SUITE_P(Keys, NoReloadTest, ::testing::Values('\x1b', '\r'),
                         [](const auto& tested) { return tested.param == '\r' ? "Enter" : "Esc"; });

TEST_F(AceTest, EscInLaterPickGoesBackToTheLoadedPilot) {
  WriteBytes("ACE.DAT", StandardAceFile());
  Keys("\rL{Down*2}");
  Keys("\x1b");
  Keys("L");
  int markedOnReopen = 0;
  platform::script::ScriptAction([&] { markedOnReopen = MarkedRow(); });
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(markedOnReopen, 1);
  EXPECT_EQ(ScreenText(3, 2, 3), "0E");
  EXPECT_EQ(ScreenText(5, 58, 65), "Pilot B3");
  EXPECT_TRUE(ColorsAre(5, 57, 66, 3, 1));
}

// Bytes past the end of the file read as zero, so the name pointer is 0 and each name place starts
// with a single zero cell. Row 8 has 13 bytes in 46 columns and then 9 blanks.
TEST_F(AceTest, MissingDataFileIsCreatedEmptyAndShowsZeros) {
  Keys("\r");
  ASSERT_TRUE(Run().exhausted);

  ASSERT_TRUE(testing_support::Exists("ACE.DAT"));
  EXPECT_TRUE(ReadBytes("ACE.DAT").empty());
  const std::string zeros = " 00 00 00 00   00 00 00 00   00 00 00 00   00 00 00 00 ";
  for (int row = 3; row <= 7; ++row) EXPECT_EQ(ScreenText(row, 1, 55), zeros) << row;
  EXPECT_EQ(ScreenText(8, 1, 55), zeros.substr(0, 46) + std::string(9, ' '));
  EXPECT_EQ(Row1(2, 1), std::string(1, '\0'));
  EXPECT_EQ(ScreenText(1, 3, 55), std::string(53, ' '));
  EXPECT_EQ(Row1(57, 1), std::string(1, '\0'));
  EXPECT_EQ(ScreenText(1, 58, 80), std::string(23, ' '));
}

TEST_F(AceTest, EditChangesExactlyOneByteOfTheFile) {
  const testing_support::Bytes original = StandardAceFile();
  WriteBytes("ACE.DAT", original);
  Keys("V\r");        // Pilot V: slot 2, base 186; the cursor starts on offset 1
  Keys("{Right*9}");  // offset 10
  Keys("\r3f\r");     // value entry: 3F into offset 10, then on to offset 11
  std::string message;
  platform::script::ScriptAction([&] { message = ScreenText(22, 1, 32); });
  Keys("\x1b");
  ASSERT_TRUE(Run().exhausted);

  const testing_support::Bytes after = ReadBytes("ACE.DAT");
  ASSERT_EQ(after.size(), original.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == 2 * kRecordLength + 10) {
      EXPECT_EQ(after[i], 0x3F);
    } else {
      EXPECT_EQ(after[i], original[i]) << "offset " << i;
    }
  }
  EXPECT_EQ(message, "Offset 010 changed from 0A to 3F");
  EXPECT_EQ(ScreenText(3, 35, 37), " 3F");
  // Offsets below 20 are echoed on row 1 as characters.
  EXPECT_EQ(ScreenText(1, 12, 12), "?");
}

// Keys dropped as a paste are told on row 22 in value entry (over the change message, which comes
// back with the next key) and in the picker; the grid reads on without a word.
TEST_F(AceTest, DroppedKeysAreToldInValueEntryAndThePickerOnly) {
  WriteBytes("ACE.DAT", StandardAceFile());
  std::string notice(core::kDropNotice);
  notice.resize(80, ' ');
  std::vector<std::string> row22;  // what row 22 held at each look
  const auto look = [&row22] {
    platform::script::ScriptAction([&row22] { row22.push_back(ScreenText(22)); });
  };
  Keys("V\r{Right*9}\r3f\r{Dropped}");
  look();  // 0: value entry, keys dropped
  Keys("\b");
  look();  // 1: the next key
  Keys("\x1b{Dropped}");
  look();  // 2: the grid, keys dropped
  Keys("L{Dropped}");
  look();  // 3: the picker, keys dropped
  Keys("{Down}");
  look();  // 4: the next key
  ASSERT_TRUE(Run().exhausted);

  ASSERT_EQ(row22.size(), 5u);
  const std::string message = "Offset 010 changed from 0A to 3F";
  EXPECT_EQ(row22[0], notice);
  EXPECT_EQ(row22[1].substr(0, message.size()), message);
  EXPECT_EQ(row22[2], std::string(80, ' '));
  EXPECT_EQ(row22[3], notice);
  EXPECT_EQ(row22[4], std::string(80, ' '));
  EXPECT_EQ(ReadBytes("ACE.DAT")[2 * kRecordLength + 10], 0x3F);
}

TEST_F(AceTest, AltQInFirstPickEndsWithoutTouchingTheDataFile) {
  Keys("{AltQ}");
  const platform::script::RunOutcome outcome = Run();
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(testing_support::Exists("ACE.DAT"));
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(ScreenText(25, 3, 10), "Byte edi");
}

TEST_F(AceTest, AltQInLaterPickEndsAtOnce) {
  testing_support::Bytes bytes = StandardAceFile();
  WriteBytes("ACE.DAT", bytes);
  Keys("\rL{Down}");
  Keys("{AltQ}");
  const platform::script::RunOutcome outcome = Run();
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(ReadBytes("ACE.DAT"), bytes);
  EXPECT_EQ(ScreenText(3), std::string(80, ' '));
}

TEST_F(AceTest, EscInFirstPickChangesNothingOnScreen) {
  WriteBytes("ACE.DAT", StandardAceFile());
  platform::ConsoleState before, after;
  platform::script::ScriptAction([&] { before = platform::Console(); });
  Keys("\x1b");
  platform::script::ScriptAction([&] { after = platform::Console(); });
  ASSERT_TRUE(Run().exhausted);
  for (int r = 0; r < platform::kRows; ++r) {
    for (int c = 0; c < platform::kColumns; ++c) {
      ASSERT_EQ(before.cells[r][c], after.cells[r][c]) << "row " << r + 1 << " column " << c + 1;
    }
  }
}

}  // namespace
}  // namespace ace_test
