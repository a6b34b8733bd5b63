/*
 * Drives the text console and the tone queue through free functions and compares what they leave
 * behind with fixed expectations. A test places the cursor, writes, then reads cells back through
 * ScreenText, CellAt and ReadCell, or takes the cursor and row stamps from Console(). All of these
 * calls work on one shared console, so each test depends on ScriptReset having run first. Rows and
 * columns count from 1. Rows 1 to 24 scroll and clear, while row 25 keeps its text.
 */
#include "platform/devices/console.h"

#include <gtest/gtest.h>

#include "platform/devices/speaker.h"
#include "test_support.h"

namespace {

using platform::CellAt;
using platform::ReadCell;
using platform::SetCursor;
using platform::WriteLine;
using platform::WriteText;
using testing_support::ScreenText;

class ConsoleTest : public ::testing::Test {
 protected:
  // Expectations such as blank cells around a short text or a bell count of 0 hold only from this
  // fresh state.
  void SetUp() override { platform::script::ScriptReset(); }
};

TEST_F(ConsoleTest, WritesInCurrentColorsAndAdvances) {
  platform::SetColors(14, 1);
  SetCursor(5, 10);
  WriteText("AB");
  platform::SetColors(15);  // background stays
  WriteText("C");
  EXPECT_EQ(ScreenText(5, 10, 12), "ABC");
  EXPECT_EQ(CellAt(5, 10).fg, 14);
  EXPECT_EQ(CellAt(5, 12).fg, 15);
  EXPECT_EQ(CellAt(5, 12).bg, 1);
  EXPECT_EQ(platform::Console().column, 13);
}

TEST_F(ConsoleTest, TextThatDoesNotFitStartsOnNextRow) {
  // Four characters from column 78 would need columns 78 to 81, one too many, so the whole text
  // moves to row 4 and the tail of row 3 stays blank.
  SetCursor(3, 78);
  WriteText("WXYZ");
  EXPECT_EQ(ScreenText(3, 78, 80), "   ");
  EXPECT_EQ(ScreenText(4, 1, 4), "WXYZ");
  // From column 1 a long text wraps cell by cell instead.
  SetCursor(6, 1);
  // 80 of the 82 characters fill row 6 and the other two land in columns 1 and 2 of row 7.
  WriteText(std::string(82, 'q'));
  EXPECT_EQ(ScreenText(6), std::string(80, 'q'));
  EXPECT_EQ(ScreenText(7, 1, 3), "qq ");
}

// The presenter takes only rows whose stamp changed: a row written over with what it shows keeps
// its stamp, and every row a text changes, the one it runs on into included, gets a new one.
TEST_F(ConsoleTest, RowStampChangesOnlyWhereACellShowsOtherwise) {
  // Rows count from 1 but the stamp array from 0.
  const auto stamp = [](int row) { return platform::Console().rowStamp[row - 1]; };
  const auto write = [] {
    SetCursor(8, 1);
    WriteText(std::string(85, 'a'));
    // The literal is split because a hex escape takes every hex digit after it, and b is one.
    platform::WriteGlyphs(
        "\x01"
        "bb");
  };
  write();
  const std::uint64_t row8 = stamp(8);
  const std::uint64_t row9 = stamp(9);
  EXPECT_NE(row8, row9);
  EXPECT_EQ(ScreenText(9, 1, 8),
            "aaaaa\x01"
            "bb");
  write();
  EXPECT_EQ(stamp(8), row8);
  EXPECT_EQ(stamp(9), row9);
  SetCursor(8, 79);
  // Column 79 already shows an a, so the b in column 80 alone renews the stamp of row 8. The text
  // ends at the edge and leaves row 9 untouched.
  platform::WriteGlyphs("ab");  // an unchanged cell, then one that changes
  EXPECT_NE(stamp(8), row8);
  EXPECT_EQ(stamp(9), row9);
  platform::SetColors(3);
  SetCursor(9, 5);
  WriteText("a");  // the same glyph in another color
  EXPECT_NE(stamp(9), row9);
}

TEST_F(ConsoleTest, EightyColumnsOnRow24LeaveALineEndPendingWithoutScrolling) {
  SetCursor(1, 1);
  WriteText("top");
  SetCursor(24, 1);
  WriteText(std::string(80, '='));
  EXPECT_EQ(ScreenText(1, 1, 3), "top");
  EXPECT_EQ(ScreenText(24), std::string(80, '='));
  // Column 81 means the row is full and its line end still pending. Carrying it out at once would
  // scroll "top" off row 1.
  EXPECT_EQ(platform::Console().column, 81);
  SetCursor(10, 5);  // drops the pending line end
  WriteText("x");
  EXPECT_EQ(ScreenText(10, 5, 5), "x");
  EXPECT_EQ(ScreenText(1, 1, 3), "top");
}

TEST_F(ConsoleTest, WriteLineOnRow24ScrollsRowsOneTo24Only) {
  SetCursor(25, 1);
  WriteText("footer");
  SetCursor(1, 1);
  WriteText("first");
  SetCursor(2, 1);
  WriteText("second");
  SetCursor(24, 1);
  // The line end on row 24 moves rows 2 to 24 up by one and blanks row 24, so "last" ends up on
  // row 23 and the cursor stays on row 24.
  WriteLine("last");
  EXPECT_EQ(ScreenText(1, 1, 6), "second");
  EXPECT_EQ(ScreenText(23, 1, 4), "last");
  EXPECT_EQ(ScreenText(24, 1, 4), "    ");
  EXPECT_EQ(ScreenText(25, 1, 6), "footer");
  EXPECT_EQ(platform::Console().row, 24);
}

TEST_F(ConsoleTest, PendingLineEndThenWriteLineScrollsOnce) {
  SetCursor(1, 1);
  WriteText("keep");
  SetCursor(23, 1);
  WriteLine(std::string(80, 'a'));  // line end after the pending one: only one row down
  EXPECT_EQ(platform::Console().row, 24);
  // Two line ends from row 23 would go to row 24 and then scroll, which would push this text off
  // row 1.
  EXPECT_EQ(ScreenText(1, 1, 4), "keep");
}

struct ControlCase {
  const char* name;
  std::string text;
  int row, column;  // cursor afterwards, starting from row 5, column 10
};

TEST_F(ConsoleTest, ControlCodesActInsteadOfShowing) {
  // Tab stops lie at columns 1, 9, 17 and so on, so a tab from column 10 and one from column 12,
  // after "ab", both reach 17.
  const ControlCase cases[] = {
      {"tab", "\t", 5, 17},      {"tab at 8k+1", "ab\t", 5, 17},
      {"line feed", "\n", 6, 1}, {"carriage return", "\r", 6, 1},
      {"home", "\x0b", 1, 1},    {"right", "\x1c", 5, 11},
      {"left", "\x1d", 5, 9},    {"up", "\x1e", 4, 10},
      {"down", "\x1f", 6, 10},   {"clear", "\x0c", 1, 1},
      {"bell", "\a", 5, 10},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    SetCursor(5, 10);
    WriteText(c.text);
    EXPECT_EQ(platform::Console().row, c.row);
    EXPECT_EQ(platform::Console().column, c.column);
    EXPECT_EQ(CellAt(5, 10).code, c.text == "ab\t" ? 'a' : ' ');
  }
  // The bell case stands last in the table, so no reset comes between its ring and this count.
  EXPECT_EQ(platform::BellsRung(), 1);
}

TEST_F(ConsoleTest, CursorMovesStayWithinRowsOneTo24) {
  SetCursor(1, 1);
  WriteText("\x1e\x1d");
  EXPECT_EQ(platform::Console().row, 1);
  EXPECT_EQ(platform::Console().column, 1);
  SetCursor(24, 80);
  // Down on row 24 neither scrolls nor enters row 25, and right in column 80 does not leave a
  // pending line end.
  WriteText("\x1f");
  WriteText("\x1c");
  EXPECT_EQ(platform::Console().row, 24);
  EXPECT_EQ(platform::Console().column, 80);
}

TEST_F(ConsoleTest, OtherCodesShowAsGlyphs) {
  std::string glyphs;
  // Appending char by char keeps the leading code 0, which would end a C string literal.
  for (int code : {0, 1, 6, 8, 14, 27, 127, 179, 255}) glyphs += static_cast<char>(code);
  SetCursor(2, 1);
  WriteText(glyphs);
  EXPECT_EQ(ScreenText(2, 1, static_cast<int>(glyphs.size())), glyphs);
  EXPECT_EQ(ReadCell(2, 1), 32);  // a cell holding code 0 reads as a blank
  EXPECT_EQ(CellAt(2, 1).code, 0);
  EXPECT_EQ(ReadCell(2, 4), 8);
}

TEST_F(ConsoleTest, WriteGlyphsShowsControlCodesToo) {
  SetCursor(1, 2);
  platform::WriteGlyphs("\r\n\x0c\x0b\a\t");
  EXPECT_EQ(ScreenText(1, 2, 7), "\r\n\x0c\x0b\a\t");
  EXPECT_EQ(platform::Console().row, 1);
  EXPECT_EQ(platform::Console().column, 8);
  EXPECT_EQ(platform::BellsRung(), 0);
}

TEST_F(ConsoleTest, ClearTextFillsRows1To24AndKeepsRow25) {
  SetCursor(25, 3);
  WriteText("foot");
  SetCursor(10, 10);
  WriteText("gone");
  // The colors are set before the clear because it fills the cells with the current ones.
  platform::SetColors(0, 1);
  platform::ClearText();
  EXPECT_TRUE(testing_support::ColorsAre(1, 1, 80, 0, 1));
  EXPECT_TRUE(testing_support::ColorsAre(24, 1, 80, 0, 1));
  EXPECT_EQ(ScreenText(10), std::string(80, ' '));
  EXPECT_EQ(ScreenText(25, 3, 6), "foot");
  EXPECT_EQ(platform::Console().row, 1);
  EXPECT_EQ(platform::Console().column, 1);
}

TEST_F(ConsoleTest, ReadCellDoesNotMoveTheCursor) {
  SetCursor(7, 7);
  WriteText("Z");
  EXPECT_EQ(ReadCell(7, 7), 'Z');
  EXPECT_EQ(platform::Console().column, 8);
}

TEST_F(ConsoleTest, SelectTextModeTwiceChangesNothing) {
  platform::SelectTextMode();
  SetCursor(3, 3);
  WriteText("x");
  // A repeated call must keep the screen, so the x written in between has to survive.
  platform::SelectTextMode();
  EXPECT_EQ(ScreenText(3, 3, 3), "x");
  EXPECT_TRUE(platform::Console().textMode);
}

TEST(SpeakerTest, TonesQueueBehindEachOtherWithoutSleepingInTests) {
  platform::script::ScriptReset();
  platform::PlayTone(40, 0.5);
  const double afterFirst = platform::script::ScriptClockNow();
  platform::PlayTone(70, 0.5);
  platform::PlayTone(50, 0.5);
  const auto& tones = platform::TonesPlayed();
  // Stops the test here on a wrong count, as the indexing below would otherwise run past the end.
  ASSERT_EQ(tones.size(), 3u);
  // Durations are given in ticks, while the start times and the script clock are in seconds.
  const double d = 0.5 / platform::kTicksPerSecond;
  EXPECT_DOUBLE_EQ(afterFirst, 0.0);  // the first tone returns while it plays
  EXPECT_NEAR(tones[1].start, d, 1e-9);
  EXPECT_NEAR(tones[2].start, 2 * d, 1e-9);
  // The third call waited for the second tone to have nearly ended.
  EXPECT_NEAR(platform::script::ScriptClockNow(), 2 * d, 0.002);
}

}  // namespace
