/*
 * Checks the cursor moves as plain functions of a profile and an offset, then the command loop as
 * a whole through scripted keys. A test sets up the ace editor (false) or the roster editor
 * (true), queues its keys and lets RunLoop play them. Results are read from state_, the screen
 * cells and the data file. Keys must be queued before RunLoop; outcome.exhausted then tells
 * whether the script ran dry or the loop ended by itself.
 */
#include "core/loop.h"

#include <gtest/gtest.h>

#include "core/byte_text.h"
#include "core/colors.h"
#include "editor_fixture.h"
#include "platform/devices/speaker.h"

namespace {

using namespace testing_support;
using namespace editor_fixture;

struct MoveCase {
  char move;  // u, d, l, r
  int from, to;
};

TEST(MoveTest, MovesWrapWithEachProfile) {
  const core::EditorProfile ace = AceValues();
  const core::EditorProfile roster = RosterValues();
  // Rows are 16 offsets wide and ace runs from 1 to 92. Up from 5 reaches the last row, 5 + 80 =
  // 85, but up from 13 stops at 13 + 64 = 77 because 93 is past the end. Up from 16 would give 0,
  // so it wraps to 80.
  const MoveCase aceCases[] = {{'u', 5, 85},  {'u', 13, 77}, {'u', 16, 80}, {'u', 40, 24},
                               {'d', 80, 16}, {'d', 85, 5},  {'d', 77, 13}, {'d', 92, 12},
                               {'l', 1, 92},  {'l', 17, 16}, {'r', 92, 1},  {'r', 15, 16}};
  // Roster runs from 0 to 123 and does use offset 0, so up from 16 gives 0 here. Up from 12 gives
  // 12 + 96 = 108, since 124 is past the end.
  const MoveCase rosterCases[] = {{'u', 0, 112}, {'u', 12, 108}, {'u', 16, 0},
                                  {'d', 112, 0}, {'d', 108, 12}, {'d', 123, 11},
                                  {'l', 0, 123}, {'l', 1, 0},    {'r', 123, 0}};
  auto move = [](const core::EditorProfile& p, const MoveCase& c) {
    switch (c.move) {
      case 'u': return core::MoveUp(p, c.from);
      case 'd': return core::MoveDown(p, c.from);
      case 'l': return core::MoveLeft(p, c.from);
      default: return core::MoveRight(p, c.from);
    }
  };
  for (const MoveCase& c : aceCases) {
    SCOPED_TRACE(std::string("ace ") + c.move + " " + std::to_string(c.from));
    EXPECT_EQ(move(ace, c), c.to);
  }
  for (const MoveCase& c : rosterCases) {
    SCOPED_TRACE(std::string("roster ") + c.move + " " + std::to_string(c.from));
    EXPECT_EQ(move(roster, c), c.to);
  }
  // No move ever yields the ace offset 0.
  for (int k = 1; k < 93; ++k) {
    // The 0 only fills the field to, which move does not read.
    for (char m : {'u', 'd', 'l', 'r'}) EXPECT_NE(move(ace, {m, k, 0}), 0) << m << k;
  }
}

class LoopTest : public EditorTest {};

TEST_F(LoopTest, ArrowsAndDigitKeysMoveTheCursorAlike) {
  SetUpEditor(false);
  Keys("{Left}");   // 1 -> 92
  Keys("6");        // 92 -> 1
  Keys("{Up}");     // 1 -> 81
  Keys("2");        // 81 -> 1
  Keys("8");        // 1 -> 81
  Keys("{Right}");  // 81 -> 82
  Keys("4");        // 82 -> 81
  Keys("{Down}");   // 81 -> 1
  Keys("{Right}");  // 1 -> 2
  const auto outcome = RunLoop();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(state_.CursorOffset, 2);
  EXPECT_TRUE(Highlighted(2));
  // Each cell the cursor passed through must have lost its highlight again.
  for (int k : {1, 81, 82, 92}) EXPECT_FALSE(Highlighted(k)) << k;
  EXPECT_EQ(ScreenText(21, 1, 23), "Offset: 002 - Byte 2   ");
  EXPECT_EQ(ScreenText(23, 1, 63), core::HelpLine);
}

TEST_F(LoopTest, OtherTokensAreIgnoredWithoutASound) {
  SetUpEditor(true);
  // Unlike 2, 4, 6 and 8, the digit 5 moves nothing. The Right at the end shows that the loop
  // still takes keys afterwards.
  Keys("x5Z");
  Keys("{F1}");
  Keys("{Right}");
  const auto outcome = RunLoop();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(state_.CursorOffset, 1);
  EXPECT_TRUE(platform::TonesPlayed().empty());
}

TEST_F(LoopTest, LoadComesBackToTheSameOffsetOrToTheFirst) {
  SetUpEditor(false);
  Keys("{Right}");
  Keys("{Right}");  // offset 3
  Keys("L\x1b");    // picker kept entry 1
  const auto same = RunLoop();
  EXPECT_TRUE(same.exhausted);
  EXPECT_EQ(state_.CursorOffset, 3);
  EXPECT_TRUE(Highlighted(3));

  platform::script::ScriptReset();
  Keys("{Right}");
  Keys("{Right}");
  Keys("l2");  // another record: cursor to the first offset
  RunLoop();
  EXPECT_EQ(state_.EntryIndex, 2);
  EXPECT_EQ(state_.CursorOffset, 1);
  EXPECT_TRUE(Highlighted(1));
  // The old cell's text was not painted into the new grid.
  EXPECT_FALSE(Highlighted(3));
  EXPECT_EQ(Cell(3), core::HexByte(RecordByte(2, 3)));
}

TEST_F(LoopTest, AReloadOfTheSameRecordShowsWhatTheFileHoldsNowUnderTheCursor) {
  SetUpEditor(true);
  reloadAlways_ = true;
  Keys("{Right}");
  Keys("{Right}");  // offset 2
  // The action sits in the script between the moves and the L, so the cursor is already on offset
  // 2 when the byte changes and the reload has to pick it up.
  platform::script::ScriptAction([] {
    // Another program changes the byte under the cursor.
    testing_support::PutByte("ROSTER.DAT", StandInBase(1) + 2, 0x5A);
  });
  Keys("L\x1b");
  RunLoop();
  EXPECT_EQ(state_.CursorOffset, 2);
  EXPECT_EQ(Cell(2), "5A");
  EXPECT_EQ(state_.CellText, "5A");
  EXPECT_TRUE(Highlighted(2));
}

TEST_F(LoopTest, AltQClearsRows1To24AndEnds) {
  SetUpEditor(false);
  platform::SetCursor(25, 3);
  Keys("{AltQ}");
  // Drawing the footer takes no key, so the script is not exhausted and Alt-Q is still waiting for
  // RunLoop.
  const auto outcome = platform::script::RunScripted([] {
    platform::SetCursor(25, 3);
    platform::WriteText("footer");
  });
  ASSERT_FALSE(outcome.exhausted);
  const auto run = RunLoop();
  EXPECT_FALSE(run.exhausted);
  EXPECT_EQ(run.status, 0);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(ScreenText(25, 3, 8), "footer");
}

TEST_F(LoopTest, RosterEnterOnTheSkipOffsetMovesOnWithoutPrompt) {
  SetUpEditor(true);
  Keys("{Down}");  // 0 -> 16
  Keys("\r");      // 16 -> 17, no value entry
  const auto outcome = RunLoop();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(state_.CursorOffset, 17);
  EXPECT_TRUE(Highlighted(17));
  EXPECT_FALSE(Highlighted(16));
  EXPECT_EQ(ScreenText(23, 1, 63), core::HelpLine);  // no prompt opened
  EXPECT_EQ(FileNow(), original_);
}

TEST_F(LoopTest, RosterValueEntryEndsWhenAMoveLandsOnTheSkipOffset) {
  SetUpEditor(true);
  Keys("{Down}");
  Keys("{Left}");  // 15
  Keys("\r");      // value entry on 15
  Keys("\t");      // to 16: value entry ends there
  Keys("\r");      // command mode again: Enter on 16 moves to 17
  const auto outcome = RunLoop();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(state_.CursorOffset, 17);
  // The offset alone would not prove that value entry ended, because Enter at an open prompt also
  // goes on to the next offset. The help on row 23 and the blank row 22 do prove it.
  EXPECT_EQ(ScreenText(23), std::string(core::HelpLine) + "    ALT-Q - exit ");
  EXPECT_EQ(ScreenText(22), std::string(80, ' '));
}

}  // namespace
