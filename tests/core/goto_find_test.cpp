#include "core/goto_find.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/byte_text.h"
#include "core/loop.h"
#include "editor_fixture.h"
#include "platform/devices/speaker.h"
#include "platform/files/byte_files.h"

namespace {

using namespace testing_support;
using namespace editor_fixture;

const std::string kHelpRow = std::string(core::HelpLine) + "    ALT-Q - exit ";
const std::string kBlankRow(80, ' ');

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

bool Beeped() {
  return !platform::TonesPlayed().empty();
}

class GoToTest : public EditorTest {};

TEST_F(GoToTest, GoesToTheOffsetTypedAndOpensValueEntryThere) {
  SetUpEditor(false);
  Keys("g10\r");
  ASSERT_TRUE(RunLoop().exhausted);
  EXPECT_EQ(state_.CursorOffset, 10);
  EXPECT_TRUE(Highlighted(10));
  EXPECT_FALSE(Highlighted(1));
  EXPECT_EQ(ScreenText(21, 1, 21), "Offset: 010 - Byte 10");
  EXPECT_EQ(ScreenText(23, 1, 20), "Change from " + core::HexByte(RecordByte(1, 10)) + " to ..");
  EXPECT_EQ(ScreenText(22), kBlankRow);
  EXPECT_FALSE(Beeped());

  // Leading zeros and Backspace; the value typed then lands on that offset.
  platform::script::ScriptReset();
  Keys("G019\b0\r05\r\x1b");
  ASSERT_TRUE(RunLoop().exhausted);
  EXPECT_EQ(FileNow(), OriginalWith(1, 10, 0x05));
  EXPECT_EQ(state_.CursorOffset, 11);
  EXPECT_EQ(ScreenText(23), kHelpRow);
}

struct RefusedCase {
  bool roster;
  const char* keys;   // typed after G
  const char* field;  // the prompt's field as it then shows
};

TEST_F(GoToTest, RefusesWhatNamesNoOffsetOfTheCursorAndTheFieldStays) {
  const RefusedCase cases[] = {
      {false, "0\r", "0.."},     // the ace cursor never stands on offset 0
      {false, "93\r", "93."},    // one past the record
      {true, "124\r", "124"},    // one past the roster record
      {true, "\r", "..."},       // no digits
      {true, "1234", "123"},     // a fourth digit
      {true, "1A", "1.."},       // not a decimal digit
      {false, "\b", "..."},      // nothing to take back
      {true, "{Right}", "..."},  // arrows do not move here
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.roster ? "roster " : "ace ") + c.keys);
    SetUpEditor(c.roster);
    platform::script::ScriptReset();
    Keys("G");
    Keys(c.keys);
    ASSERT_TRUE(RunLoop().exhausted);
    EXPECT_TRUE(Beeped());
    EXPECT_EQ(ScreenText(23, 1, 18), std::string("Go to offset: ") + c.field + " ");
    EXPECT_EQ(state_.CursorOffset, profile_.FirstOffset);
  }
}

TEST_F(GoToTest, ARefusedOffsetCanBeCorrectedAndEscLeavesWithTheHelpLineBack) {
  SetUpEditor(false);
  Keys("G93\r\b\b7\r");
  ASSERT_TRUE(RunLoop().exhausted);
  EXPECT_EQ(state_.CursorOffset, 7);
  EXPECT_EQ(ScreenText(23, 1, 12), "Change from ");

  platform::script::ScriptReset();
  Keys("{Right}G5\x1b");
  ASSERT_TRUE(RunLoop().exhausted);
  EXPECT_EQ(state_.CursorOffset, 2);
  EXPECT_TRUE(Highlighted(2));
  EXPECT_EQ(ScreenText(23), kHelpRow);
  EXPECT_EQ(ScreenText(22), kBlankRow);
  EXPECT_EQ(ScreenText(21, 1, 19), "Offset: 002 - Byte ");
}

// Where Enter in the grid opens no value entry, G goes there and the grid keeps the keys.
TEST_F(GoToTest, TheSkipOffsetAndReadOnlyOpenNoValueEntry) {
  SetUpEditor(true);
  Keys("G16\r");
  ASSERT_TRUE(RunLoop().exhausted);
  EXPECT_EQ(state_.CursorOffset, 16);
  EXPECT_TRUE(Highlighted(16));
  EXPECT_EQ(ScreenText(23), kHelpRow);

  SetUpEditor(false);
  platform::script::ScriptReset();
  platform::SetReadOnlyData(true);
  Keys("G20\r");
  ASSERT_TRUE(RunLoop().exhausted);
  EXPECT_EQ(state_.CursorOffset, 20);
  EXPECT_EQ(ScreenText(23), kHelpRow);
  EXPECT_EQ(FileNow(), original_);
}

// What the loop shows once a find has ended: the record, the cursor and row 22.
struct Seen {
  int entry;
  int offset;
  std::string message;
  int highlighted;  // cells drawn highlighted
};

class FindTest : public EditorTest {
 protected:
  struct Planted {
    int entry, k;
    std::uint8_t value;
  };
  // Every byte of the data file 0x11 but those planted; the file cut to size bytes.
  void Plant(std::initializer_list<Planted> planted, int size = kRecordSpacing * 4) {
    Bytes data(static_cast<std::size_t>(size), 0x11);
    for (const Planted& p : planted) ByteAt(data, StandInBase(p.entry) + p.k) = p.value;
    WriteBytes(dataName_, data);
  }
  // Notes what the loop shows when it next waits for a key.
  void Look() {
    platform::script::ScriptAction([this] {
      int lit = 0;
      for (int k = 0; k < profile_.RecordLength; ++k) lit += Highlighted(k) ? 1 : 0;
      seen_.push_back({state_.EntryIndex, state_.CursorOffset, ScreenText(22), lit});
    });
  }
  void ExpectSeen(std::size_t i, int entry, int offset, const std::string& message) {
    ASSERT_LT(i, seen_.size());
    SCOPED_TRACE("find " + std::to_string(i + 1));
    EXPECT_EQ(seen_[i].entry, entry);
    EXPECT_EQ(seen_[i].offset, offset);
    EXPECT_EQ(seen_[i].message, Padded(message));
    EXPECT_EQ(seen_[i].highlighted, 1);
  }
  std::vector<Seen> seen_;
};

TEST_F(FindTest, GoesThroughThisRecordThenTheRecordsAfterItAndRoundAgain) {
  SetUpEditor(false);
  Plant({{1, 7, 0xBB}, {2, 50, 0xBB}, {3, 40, 0xBB}});
  Keys("fbb\r");
  Look();
  for (int i = 0; i < 3; ++i) {
    Keys("F\r");  // the last value again
    Look();
  }
  ASSERT_TRUE(RunLoop().exhausted);
  ExpectSeen(0, 1, 7, "Found BB at offset 007 of pilot 1");
  ExpectSeen(1, 2, 50, "Found BB at offset 050 of pilot 2");
  ExpectSeen(2, 3, 40, "Found BB at offset 040 of pilot 3");
  ExpectSeen(3, 1, 7, "Found BB at offset 007 of pilot 1");
  // Record 1 is drawn again from the file, its cursor cell among its own.
  EXPECT_EQ(Cell(40), "11");
  EXPECT_EQ(Cell(7), "BB");
  EXPECT_EQ(state_.CellText, "BB");
  EXPECT_EQ(ScreenText(23), kHelpRow);
  EXPECT_FALSE(Beeped());
}

TEST_F(FindTest, WrapsToTheStartOfThisRecordUpToTheCursorItself) {
  SetUpEditor(false);
  Plant({{1, 3, 0xCC}});
  Keys("{Right*9}FCC\r");  // from offset 10: nothing behind it, nor in records 2 and 3
  Look();
  Keys("F\r");  // the one place is under the cursor
  Look();
  ASSERT_TRUE(RunLoop().exhausted);
  ExpectSeen(0, 1, 3, "Found CC at offset 003 of pilot 1");
  ExpectSeen(1, 1, 3, "Found CC at offset 003 of pilot 1");
}

TEST_F(FindTest, OnlyOffsetsTheCursorCanStandOnAreFound) {
  for (const bool roster : {false, true}) {
    SCOPED_TRACE(roster ? "roster" : "ace");
    SetUpEditor(roster);
    platform::script::ScriptReset();
    seen_.clear();
    Plant({{2, 0, 0xAA}});
    Keys("FAA\r");
    Look();
    ASSERT_TRUE(RunLoop().exhausted);
    if (roster) {
      ExpectSeen(0, 2, 0, "Found AA at offset 000 of entry 2");
    } else {
      ExpectSeen(0, 1, 1, "AA is in no record");
    }
  }
}

TEST_F(FindTest, BytesPastTheFilesEndAreFoundAsZero) {
  SetUpEditor(false);
  Plant({}, StandInBase(3) + 20);
  Keys("F00\r");
  Look();
  ASSERT_TRUE(RunLoop().exhausted);
  ExpectSeen(0, 3, 20, "Found 00 at offset 020 of pilot 3");
  EXPECT_EQ(Cell(20), "00");
}

// The record on screen is searched as the grid shows it (an edit there counts at once), the
// other records as the file holds them when F is pressed.
TEST_F(FindTest, ReadsThisRecordFromTheGridAndTheOthersFromTheFile) {
  SetUpEditor(false);
  Plant({});
  Keys("{Right*4}\r3F\r\x1b");  // offset 5 becomes 3F; the cursor rests on 6
  platform::script::ScriptAction([this] { PutByte(dataName_, StandInBase(2) + 30, 0x3F); });
  Keys("F3F\r");
  Look();
  Keys("F\r");
  Look();
  ASSERT_TRUE(RunLoop().exhausted);
  ExpectSeen(0, 2, 30, "Found 3F at offset 030 of pilot 2");
  ExpectSeen(1, 1, 5, "Found 3F at offset 005 of pilot 1");
}

struct FieldCase {
  const char* keys;   // typed after F
  const char* field;  // the prompt's field as it then shows
};

TEST_F(FindTest, TheFieldTakesTwoHexDigitsAndRefusesTheRestWithABeep) {
  const FieldCase cases[] = {
      {"\r", ".."},   // no digits and no value found before
      {"3\r", "3."},  // one digit
      {"3G", "3."},   // not a hexadecimal digit
      {"123", "12"},  // a third digit
      {"\b", ".."},   // nothing to take back
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUpEditor(true);
    platform::script::ScriptReset();
    Keys("F");
    Keys(c.keys);
    ASSERT_TRUE(RunLoop().exhausted);
    EXPECT_TRUE(Beeped());
    EXPECT_EQ(ScreenText(23, 1, 14), std::string("Find byte: ") + c.field + " ");
    EXPECT_EQ(state_.CursorOffset, 0);
  }
}

TEST_F(FindTest, EscLeavesTheCursorAndClearsRow22) {
  SetUpEditor(false);
  Plant({{1, 9, 0x42}});
  Keys("F42\r");
  Keys("F\x1b");
  ASSERT_TRUE(RunLoop().exhausted);
  EXPECT_EQ(state_.CursorOffset, 9);
  EXPECT_EQ(ScreenText(22), kBlankRow);
  EXPECT_EQ(ScreenText(23), kHelpRow);
}

}  // namespace
