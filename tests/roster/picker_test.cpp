/*
 * Checks the entry picker at two levels. MoveEntry is tested directly as a table of key, position
 * and count, while the other tests write ROSTER.DAT, queue keys and run the whole editor. Checks
 * inside a ScriptAction see the screen at that point between keys, and those after Run() see the
 * final screen and file. Keys and actions share one queue, so their order in a test is the order
 * in which they take effect.
 */
#include "roster/picker.h"

#include "core/byte_text.h"
#include "core/profile.h"
#include "roster/entries.h"
#include "roster_fixture.h"

namespace {

using namespace roster_fixture;
using testing_support::ByteAt;
using testing_support::ColorsAre;
using testing_support::ReadBytes;
using testing_support::ScreenText;
using testing_support::WriteBytes;

// The list has two columns, entries 1 to 8 and 9 to 15. "2" and "8" step down and up and wrap
// within the column, so with 12 entries 12 goes to 9 and 8 goes to 1. "6" and "4" both switch to
// the same row of the other column: 3 becomes 11 either way, but 5 stays because 13 does not
// exist.
TEST(MoveEntryTest, MoveTable) {
  // to 0: the selection stays.
  const struct {
    int count;
    const char* token;
    int from;
    int to;
  } cases[] = {
      {5, "2", 5, 1},   {5, "8", 1, 5},   {5, "2", 2, 3},   {5, "8", 3, 2},   {5, "6", 1, 0},
      {5, "4", 1, 0},   {5, "6", 5, 0},   {5, "4", 5, 0},   {5, "6", 8, 0},   {5, "Q", 2, 0},
      {12, "6", 3, 11}, {12, "4", 11, 3}, {12, "4", 3, 11}, {12, "6", 11, 3}, {12, "6", 5, 0},
      {12, "4", 5, 0},  {12, "2", 12, 9}, {12, "8", 9, 12}, {12, "2", 8, 1},  {12, "8", 1, 8},
      {12, "6", 8, 0},  {12, "4", 8, 0},  {12, "2", 9, 10}, {12, "8", 10, 9}, {15, "2", 15, 9},
      {15, "8", 9, 15}, {15, "6", 7, 15}, {15, "4", 7, 15}, {15, "6", 15, 7}, {15, "4", 14, 6},
      {15, "2", 8, 1},  {15, "8", 1, 8},  {1, "2", 1, 1},   {1, "8", 1, 1},   {1, "6", 1, 0},
      {1, "4", 1, 0},   {9, "2", 9, 9},   {9, "8", 9, 9},   {9, "6", 1, 9},   {9, "4", 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " entries, " + c.token + " from " +
                 std::to_string(c.from));
    // The arguments run token, from, count, whereas a table row begins with the count.
    const std::optional<int> n = roster::MoveEntry(c.token, c.from, c.count);
    if (c.to == 0) {
      EXPECT_FALSE(n.has_value());
    } else {
      // Stops here on an empty result, which must not be dereferenced. A single entry wrapping
      // onto itself still returns 1, not an empty result.
      ASSERT_TRUE(n.has_value());
      EXPECT_EQ(*n, c.to);
    }
  }
}

class PickerTest : public RosterTest {};

TEST_F(PickerTest, FirstCallIgnoresEscAndEnterLoadsTheMarkedEntry) {
  WriteBytes("ROSTER.DAT", RosterFile(3, {"ALPHA", "BRAVO", "CHARLIE"}));
  Keys("{Down}");
  Keys("\x1b");
  // Runs after Esc. The list must still be open with the mark on entry 2, since no entry has been
  // loaded that Esc could return to.
  platform::script::ScriptAction([] {
    EXPECT_EQ(ScreenText(1, 1, 55), core::PickerInstruction);
    // A list cell is 18 columns wide: 16 for the name and one on either side for the marks, which
    // close up around a shorter name.
    EXPECT_EQ(ScreenText(4, 57, 74), "<BRAVO>           ");
    EXPECT_TRUE(ColorsAre(4, 57, 74, 14, 1));
    EXPECT_EQ(ScreenText(3, 57, 63), " ALPHA ");
    EXPECT_TRUE(ColorsAre(3, 57, 63, 3, 1));
    EXPECT_EQ(ScreenText(3, 1, 10), std::string(10, ' '));  // nothing loaded yet
  });
  Keys("\r");
  const platform::script::RunOutcome outcome = Run();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 2");
  EXPECT_EQ(ScreenText(1, 2, 17), "BRAVO           ");
  EXPECT_EQ(ScreenText(4, 57, 74), " BRAVO            ");
  EXPECT_TRUE(ColorsAre(4, 57, 63, 3, 1));
  EXPECT_EQ(ScreenText(3, 2, 3), "42");  // 'B'
  // Row 3 shows offsets 0 to 15, the name, so row 4 begins with offset 16.
  EXPECT_EQ(ScreenText(4, 2, 3), core::HexByte(EntryByte(2, 16)));
}

TEST_F(PickerTest, LaterCallReloadsTheEntryFromTheFile) {
  const struct {
    const char* name;
    const char* pickerKeys;
  } cases[] = {
      {"Esc after moving", "{Down*2}\x1b"},
      {"Enter on the loaded entry", "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    WriteBytes("ROSTER.DAT", RosterFile(3, {"ALPHA", "BRAVO", "CHARLIE"}));
    Keys("\r");
    Keys("{Right*3}");
    // Another program changes entry 1 while it is shown.
    platform::script::ScriptAction([] {
      testing_support::Bytes data = ReadBytes("ROSTER.DAT");
      // Changes the file behind the editor's back, at byte 4 + 5 = 9. The value AB can reach the
      // screen only if the entry is read again.
      ByteAt(data, Base(1) + 5) = 0xAB;
      WriteBytes("ROSTER.DAT", data);
    });
    Keys("L");
    // With the list open the loaded entry stays visible but its header, offset line and help line
    // change to color 9.
    platform::script::ScriptAction([] {
      EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 1");
      EXPECT_TRUE(ColorsAre(1, 58, 71, 9, 1));
      EXPECT_EQ(ScreenText(21, 1, 30), "Offset: 003 - Name field      ");
      EXPECT_TRUE(ColorsAre(21, 1, 80, 9, 1));
      EXPECT_TRUE(ColorsAre(23, 1, 63, 9, 1));
    });
    Keys(c.pickerKeys);
    const platform::script::RunOutcome outcome = Run();
    EXPECT_TRUE(outcome.exhausted);
    EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 1");
    // A byte takes three columns, with two more after the first four: offset 3 is at 2 + 9 = 11
    // and offset 5 at 2 + 15 + 2 = 19.
    EXPECT_EQ(ScreenText(3, 19, 20), "AB");  // offset 5
    EXPECT_EQ(ScreenText(3, 11, 12), "48");  // offset 3 ('H'), under the cursor again
    // The reload keeps the cursor at offset 3 instead of returning it to 0.
    EXPECT_TRUE(Highlighted(3));
    EXPECT_FALSE(Highlighted(0));
    EXPECT_EQ(ScreenText(5, 57, 65), " CHARLIE ");  // unmarked after the moves
  }
}

TEST_F(PickerTest, ShortRosterKeepsTheSelectionAmongListedEntries) {
  testing_support::Bytes data = RosterFile(12, LongNames(12));
  // 4 + 5 * 124 = 624, while the header still declares 12. Moves must follow the five listed
  // entries, not the declared count.
  data.resize(624);  // five entries held
  WriteBytes("ROSTER.DAT", data);
  Keys("{Down*2}");  // entry 3
  Keys("{Right}");   // 11 is declared but not listed: stays
  platform::script::ScriptAction([] { EXPECT_EQ(ScreenText(5, 57, 68), "<ENTRY-03-A>"); });
  // 3 goes to 4, 5 and then 1.
  Keys("{Down*3}");  // 5, then wraps to 1 instead of 6
  platform::script::ScriptAction([] { EXPECT_EQ(ScreenText(3, 57, 68), "<ENTRY-01-A>"); });
  Keys("{Up}");  // back to 5, not 8 or 12
  Keys("\r");
  const platform::script::RunOutcome outcome = Run();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 5");
  EXPECT_EQ(ScreenText(1, 2, 17), "ENTRY-05-ABCDEFG");
}

TEST_F(PickerTest, HeaderNameShowsAllSixteenBytesWithBlanksForZeros) {
  std::vector<std::string> names = LongNames(15);
  // The explicit length is needed, because a plain literal would end at the embedded zero.
  names[14] = std::string("AB\0CD\x0C", 6);
  WriteBytes("ROSTER.DAT", RosterFile(15, names));
  Keys("{Down*6}");  // entry 7
  // Entry 7 is on the seventh row, and 7 + 8 = 15 is the last entry of the second column.
  Keys("{Right}");   // entry 15
  Keys("\r");
  Run();
  EXPECT_EQ(ScreenText(9, 70, 71), "AB");
  // The list cuts the name at its first zero byte, so C and D do not appear here, though the
  // header below shows them.
  EXPECT_EQ(ScreenText(9, 72, 80), std::string(9, ' '));
  // Column 1 is blank, then come the 16 name bytes with zeros as blanks. The form feed is drawn as
  // a character and must not act as a control code.
  EXPECT_EQ(ScreenText(1, 1, 18), " AB CD\x0C" + std::string(11, ' '));
  EXPECT_TRUE(ColorsAre(1, 2, 17, 14, 1));
  EXPECT_EQ(ScreenText(1, 58, 72), "Roster Entry 15");
  EXPECT_TRUE(ColorsAre(1, 58, 72, 15, 1));
  EXPECT_EQ(ScreenText(1, 73, 80), std::string(8, ' '));
  EXPECT_EQ(ScreenText(2, 1, 3), "\xCD\xCD\xCD");  // the form feed cleared nothing
}

TEST_F(PickerTest, AltQEndsTheProgramWithoutLoading) {
  const testing_support::Bytes data = RosterFile(3, {"ALPHA", "BRAVO", "CHARLIE"});
  WriteBytes("ROSTER.DAT", data);
  Keys("{Down}");
  Keys("{AltQ}");
  Keys("\r");
  const platform::script::RunOutcome outcome = Run();
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 0);
  // The Enter queued after Alt-Q is still there, so the program ended before reading it.
  EXPECT_EQ(platform::script::ScriptPressesLeft(), 1);
  // Alt-Q blanks the text area, rows 1 to 24, and leaves the footer on row 25.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(ScreenText(25, 3, 6), "Byte");
  EXPECT_EQ(ReadBytes("ROSTER.DAT"), data);
}

TEST_F(PickerTest, EditedNameShowsInTheListFromTheNextOpening) {
  WriteBytes("ROSTER.DAT", RosterFile(3, {"ALPHA", "BRAVO", "CHARLIE"}));
  Keys("\r");          // load entry 1
  // Enter opens the entry field, 5A is typed as hex, the second Enter accepts it and Esc leaves.
  Keys("\r5A\r\x1b");  // value entry at offset 0: 'Z'
  platform::script::ScriptAction([] {
    EXPECT_EQ(ScreenText(1, 2, 6), "ZLPHA");      // echoed at once
    EXPECT_EQ(ScreenText(3, 57, 63), " ALPHA ");  // the list waits for the next opening
  });
  // Opening the list again rebuilds its names, so the edit now shows there too.
  Keys("L");
  platform::script::ScriptAction([] { EXPECT_EQ(ScreenText(3, 57, 74), "<ZLPHA>           "); });
  Keys("\r");
  const platform::script::RunOutcome outcome = Run();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(ScreenText(3, 57, 63), " ZLPHA ");
  // The first name byte of entry 1 is at file offset 4, right after the header.
  EXPECT_EQ(ReadBytes("ROSTER.DAT")[static_cast<std::size_t>(Base(1))], 'Z');
}

}  // namespace
