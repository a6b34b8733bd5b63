/*
 * Checks where record offsets land on the 80-column screen and how the grid and its cursor cell
 * are drawn. The geometry checks need no screen; the others set up an editor, load record 1, which
 * draws the grid, and read text and colors back from the console. The cursor tests pass a
 * LoopState of their own from move to move, so the order of the calls matters.
 */
#include "core/grid.h"

#include <gtest/gtest.h>

#include "core/byte_text.h"
#include "core/colors.h"
#include "editor_fixture.h"

namespace {

using namespace testing_support;
using editor_fixture::EditorTest;

// Sixteen cells fill a row, three columns apart, with two extra blanks between groups of four.
// Offset 92 is 5 * 16 + 12: row 3 + 5 = 8, column 1 + 12 * 3 + 3 * 2 = 43. That column is the
// blank before the digits.
TEST(GridGeometryTest, RowsColumnsAndLabels) {
  struct {
    int k, row, column;
  } const cases[] = {{0, 3, 1},   {3, 3, 10}, {4, 3, 15},  {8, 3, 29},   {12, 3, 43},
                     {15, 3, 52}, {16, 4, 1}, {92, 8, 43}, {123, 10, 38}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(core::GridRow(c.k), c.row);
    EXPECT_EQ(core::GridColumn(c.k), c.column);
  }
  EXPECT_EQ(core::OffsetLabel(0), "000");
  EXPECT_EQ(core::OffsetLabel(7), "007");
  EXPECT_EQ(core::OffsetLabel(93), "093");
  EXPECT_EQ(core::OffsetLabel(100), "100");
  EXPECT_EQ(core::HexByte(0), "00");
  EXPECT_EQ(core::HexByte(10), "0A");
  EXPECT_EQ(core::HexByte(255), "FF");
}

class GridTest : public EditorTest {};

TEST_F(GridTest, RenderGridPrintsEveryCellAtItsColumns) {
  SetUpEditor(false);
  platform::SetColors(0, 1);
  platform::ClearText();
  // This foreground stays current while the grid is drawn, so column 1 shows whether its blank was
  // painted or left alone.
  platform::SetColors(9, 1);
  LoadRecord(state_, 1);
  // Record 1 holds 7 * k + 3 at offset k; the last row holds offsets 80 to 92 and nothing behind
  // its last blank.
  const char* grid[6] = {
      " 03 0A 11 18   1F 26 2D 34   3B 42 49 50   57 5E 65 6C ",
      " 73 7A 81 88   8F 96 9D A4   AB B2 B9 C0   C7 CE D5 DC ",
      " E3 EA F1 F8   FF 06 0D 14   1B 22 29 30   37 3E 45 4C ",
      " 53 5A 61 68   6F 76 7D 84   8B 92 99 A0   A7 AE B5 BC ",
      " C3 CA D1 D8   DF E6 ED F4   FB 02 09 10   17 1E 25 2C ",
      " 33 3A 41 48   4F 56 5D 64   6B 72 79 80   87          ",
  };
  for (int row = 3; row <= 8; ++row) EXPECT_EQ(ScreenText(row, 1, 55), grid[row - 3]) << row;
  EXPECT_EQ(ScreenText(9, 1, 55), std::string(55, ' '));
  // The leading blank keeps the color before the grid; the cells are light grey on blue.
  EXPECT_EQ(Fg(3, 1), 9);
  EXPECT_TRUE(ColorsAre(3, 2, 55, core::GridColor, core::BackgroundColor));
  EXPECT_TRUE(ColorsAre(8, 1, 46, core::GridColor, core::BackgroundColor));
}

TEST_F(GridTest, MoveCursorHighlightsRestoresAndReadsBack) {
  SetUpEditor(false);
  LoadRecord(state_, 1);
  core::LoopState state;
  const std::string five = core::HexByte(editor_fixture::RecordByte(1, 5));
  core::MoveCursor(state, 5, "Unknown", false);
  EXPECT_EQ(state.CellText, five);
  EXPECT_EQ(state.HighlightedOffset, 5);
  EXPECT_TRUE(Highlighted(5));
  EXPECT_EQ(ScreenText(21), "Offset: 005 - Unknown" + std::string(59, ' '));
  EXPECT_TRUE(ColorsAre(21, 1, 8, core::LabelColor, core::BackgroundColor));
  EXPECT_TRUE(ColorsAre(21, 9, 80, core::HighlightColor, core::BackgroundColor));
  EXPECT_EQ(ScreenText(23, 1, 63), core::HelpLine);
  EXPECT_TRUE(ColorsAre(23, 1, 63, core::LabelColor, core::BackgroundColor));
  EXPECT_EQ(platform::Console().row, 23);  // nothing scrolled

  // The old cell is restored; a 65-character description leaves one blank.
  const std::string longest(65, 'd');
  // Stars replace the help line, so a move that wrote row 23 despite its last argument would show.
  platform::SetCursor(23, 1);
  platform::WriteText(std::string(63, '*'));
  core::MoveCursor(state, 21, longest, true);
  EXPECT_FALSE(Highlighted(5));
  EXPECT_TRUE(ColorsAre(3, core::GridColumn(5), core::GridColumn(5) + 3, core::GridColor,
                        core::BackgroundColor));
  EXPECT_EQ(Cell(5), five);
  EXPECT_TRUE(Highlighted(21));
  EXPECT_EQ(ScreenText(21), "Offset: 021 - " + longest + " ");
  EXPECT_EQ(ScreenText(23, 1, 63), std::string(63, '*'));  // the prompt holds row 23

  // A CellText set by the prompt is painted into the highlighted cell and read back.
  state.CellText = "3F";
  // Old and new cell are the same here. The text must be written before the cell is read back, or
  // the loaded 96 (7 * 21 + 3 = 150) would replace 3F.
  core::MoveCursor(state, 21, "x", true);
  EXPECT_EQ(Cell(21), "3F");
  EXPECT_EQ(state.CellText, "3F");
  EXPECT_TRUE(Highlighted(21));
}

// Empty text leaves the move nothing to put back, so 7 stays lit beside 8 until the grid is drawn
// again.
TEST_F(GridTest, WithCellTextEmptyTheOldCellIsNotTouched) {
  SetUpEditor(false);
  LoadRecord(state_, 1);
  core::LoopState state;
  core::MoveCursor(state, 7, "a", false);
  state.CellText.clear();
  core::MoveCursor(state, 8, "b", false);
  EXPECT_TRUE(Highlighted(7));
  EXPECT_TRUE(Highlighted(8));
}

}  // namespace
