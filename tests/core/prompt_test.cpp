#include "core/prompt.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/colors.h"
#include "editor_fixture.h"
#include "platform/program.h"
#include "platform/speaker.h"

namespace {

using namespace testing_support;
using namespace editor_fixture;

class PromptTest : public EditorTest {
 protected:
  // Moves the cursor right n times from the first offset, then presses Enter.
  void EnterAt(int n) {
    for (int i = 0; i < n; ++i) Right();
    platform::ScriptKey('\r');
  }
  int Tones() const { return static_cast<int>(platform::TonesPlayed().size()); }
};

TEST(HexValueTest, Values) {
  EXPECT_EQ(core::HexValue("3F"), 63);
  EXPECT_EQ(core::HexValue("FF"), 255);
  EXPECT_EQ(core::HexValue("0100"), 256);
  EXPECT_EQ(core::HexValue(""), 0);
  EXPECT_EQ(core::HexValue("0A"), 10);
}

TEST_F(PromptTest, TwoDigitsAndEnterWriteExactlyOneByte) {
  SetUpEditor(false);
  EnterAt(4);  // offset 5
  platform::ScriptKeys("3f\r");
  const auto outcome = RunLoop();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(FileNow(), OriginalWith(1, 5, 0x3F));
  const std::string old = core::HexByte(RecordByte(1, 5));
  EXPECT_EQ(ScreenText(22, 1, 32), "Offset 005 changed from " + old + " to 3F");
  EXPECT_EQ(Fg(22, 1), core::LabelColor);
  EXPECT_EQ(Fg(22, 8), core::HighlightColor);
  EXPECT_EQ(Cell(5), "3F");
  EXPECT_FALSE(Highlighted(5));
  EXPECT_EQ(state_.CursorOffset, 6);
  EXPECT_TRUE(Highlighted(6));
  // The prompt is open on the next cell, below the value-entry help.
  EXPECT_EQ(ScreenText(23, 1, 21), "Change from " + core::HexByte(RecordByte(1, 6)) + " to .. ");
  EXPECT_EQ(Fg(23, 13), core::HighlightColor);
  // Offsets below 20 are echoed on row 1 as a character.
  EXPECT_EQ(ScreenText(1, 7, 7), "?");
  EXPECT_EQ(Fg(1, 7), core::HighlightColor);
}

struct DiscardCase {
  const char* name;
  std::function<void()> keys;
};

TEST_F(PromptTest, NothingIsWrittenUnlessEnterFollowsTwoNewDigits) {
  const std::string same = core::HexByte(RecordByte(1, 5));
  const DiscardCase cases[] = {
      {"one digit then Enter", [] { platform::ScriptKeys("7\r"); }},
      {"the value shown typed again", [same] { platform::ScriptKeys(same + "\r"); }},
      {"digits then right",
       [] {
         platform::ScriptKeys("12");
         Right();
       }},
      {"digits then left",
       [] {
         platform::ScriptKeys("12");
         Left();
       }},
      {"digits then up",
       [] {
         platform::ScriptKeys("12");
         Up();
       }},
      {"digits then down",
       [] {
         platform::ScriptKeys("12");
         Down();
       }},
      {"digits then Tab", [] { platform::ScriptKeys("12\t"); }},
      {"digits then Shift-Tab",
       [] {
         platform::ScriptKeys("12");
         ShiftTab();
       }},
      {"digits then Esc", [] { platform::ScriptKeys("12\x1b"); }},
      {"digits then Ctrl-C", [] { platform::ScriptKeys("12\x03"); }},
  };
  for (const DiscardCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpEditor(false);
    platform::ScriptReset();
    EnterAt(4);
    c.keys();
    const auto outcome = RunLoop();
    EXPECT_TRUE(outcome.exhausted);
    EXPECT_EQ(FileNow(), original_);
    EXPECT_EQ(ScreenText(22, 1, 32), std::string(32, ' '));
  }
}

TEST_F(PromptTest, ControlKeysOneTwoFourMoveButKeepTheDigits) {
  const std::pair<char, int> cases[] = {{'\x01', 5 + 16}, {'\x02', 4}, {'\x04', 5 + 80}};
  for (const auto& [key, next] : cases) {
    SCOPED_TRACE(static_cast<int>(key));
    SetUpEditor(false);
    platform::ScriptReset();
    EnterAt(4);
    platform::ScriptKeys("A1");
    platform::ScriptKey(key);
    RunLoop();
    EXPECT_EQ(FileNow(), OriginalWith(1, 5, 0xA1));
    EXPECT_EQ(state_.CursorOffset, next);
  }
}

TEST_F(PromptTest, RefusedKeysBeepAndChangeNothing) {
  SetUpEditor(false);
  EnterAt(0);
  platform::ScriptKey('\b');    // Backspace on an empty field
  platform::ScriptKeys("123");  // third digit
  platform::ScriptKey('G');
  AltQ();  // not a command in value entry
  const auto outcome = RunLoop();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(Tones(), 4 * 3);
  EXPECT_EQ(platform::BellsRung(), 4);
  EXPECT_EQ(ScreenText(23, 19, 21), "12 ");
  EXPECT_EQ(FileNow(), original_);
}

TEST_F(PromptTest, BackspaceAfterOneDigitShowsTwoDotsAgain) {
  SetUpEditor(false);
  EnterAt(0);
  platform::ScriptKeys("7\b");
  RunLoop();
  EXPECT_EQ(ScreenText(23, 1, 21), "Change from " + core::HexByte(RecordByte(1, 1)) + " to .. ");
  EXPECT_EQ(Tones(), 0);
}

struct NextCase {
  int from;
  std::function<void()> key;
  int next;
};

TEST_F(PromptTest, NextOffsetOfEachKey) {
  SetUpEditor(false);  // ace, 93 bytes
  const NextCase cases[] = {
      {3, Up, 83},
      {14, Up, 78},
      {16, Up, 0},
      {85, Down, 5},
      {80, Down, 0},
      {60, Down, 76},
      {0, Left, -1},
      {92, Right, 93},
      {5, ShiftTab, 4},
      {92, [] { platform::ScriptKey('\t'); }, 93},
      {92, [] { platform::ScriptKey('\r'); }, 93},
      {7, [] { platform::ScriptKey('\x1b'); }, 1000},
  };
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.from);
    platform::ScriptReset();
    c.key();
    core::LoopState state;
    state.CursorOffset = c.from;
    state.CellText = "00";
    const auto outcome = platform::RunScripted([&] { core::ValuePrompt(profile_, state); });
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(state.NextOffset, c.next);
  }
}

TEST_F(PromptTest, ValueEntryWrapsAtTheLastOffsetAndGoesOn) {
  SetUpEditor(false);
  Left();  // 92
  platform::ScriptKeys("\r55\r66\r");
  RunLoop();
  Bytes expected = OriginalWith(1, 92, 0x55);
  expected[static_cast<std::size_t>(StandInBase(1) + 1)] = 0x66;
  EXPECT_EQ(FileNow(), expected);
  EXPECT_EQ(state_.CursorOffset, 2);
  EXPECT_EQ(Cell(92), "55");
  EXPECT_EQ(Cell(1), "66");
}

TEST_F(PromptTest, EscEndsValueEntryAndRestoresRows22And23) {
  SetUpEditor(true);
  EnterAt(2);
  platform::ScriptKeys("ab\r\x1b");
  RunLoop();
  EXPECT_EQ(FileNow(), OriginalWith(1, 2, 0xAB));
  EXPECT_EQ(state_.CursorOffset, 3);
  EXPECT_TRUE(Highlighted(3));
  EXPECT_EQ(ScreenText(22), std::string(80, ' '));
  EXPECT_EQ(ScreenText(23), std::string(core::HelpLine) + "    ALT-Q - exit ");
  EXPECT_TRUE(ColoursAre(23, 1, 63, core::LabelColor, core::BackgroundColor));
  EXPECT_TRUE(ColoursAre(23, 68, 79, core::LabelColor, core::BackgroundColor));
}

TEST_F(PromptTest, EchoOnRow1OnlyBelowTheLimitAndAsAGlyph) {
  struct {
    bool roster;
    int offset;
    bool echoed;
  } const cases[] = {{false, 19, true}, {false, 20, false}, {true, 16, true}, {true, 17, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    SetUpEditor(c.roster);
    platform::ScriptReset();
    platform::ScriptKeys("0D\r");  // a carriage return byte
    core::LoopState state;
    state.EntryIndex = 1;
    state.CursorOffset = c.offset;
    const auto outcome = platform::RunScripted([&] {
      state.LoadedFile = LoadRecord(1);
      core::MoveCursor(state, c.offset, "x", true);
      core::ValuePrompt(profile_, state);
    });
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(FileNow(), OriginalWith(1, c.offset, 0x0D));
    const int column = c.offset + 2;
    EXPECT_EQ(ScreenText(1, column, column), c.echoed ? "\r" : " ");
    EXPECT_EQ(ScreenText(1, column + 1, 80), std::string(80 - column, ' '));
    EXPECT_EQ(ScreenText(2), std::string(80, ' '));  // the byte did not act as a line end
    EXPECT_EQ(ScreenText(22, 1, 32), "Offset " + core::OffsetLabel(c.offset) + " changed from " +
                                         core::HexByte(RecordByte(1, c.offset)) + " to 0D");
  }
}

TEST_F(PromptTest, ARefusedWriteReportsAndKeepsEarlierBytes) {
  SetUpEditor(false);
  platform::SetModuleName("KVQ-ACE ");
  EnterAt(0);
  platform::ScriptKeys("11\r");
  platform::ScriptAction([] {
    platform::FileCalls calls = platform::SystemFileCalls();
    calls.pwrite = [](int, const void*, unsigned long, long) -> long {
      errno = EACCES;
      return -1;
    };
    platform::SetFileCalls(calls);
  });
  platform::ScriptKeys("22\r");
  const auto outcome = RunLoop();
  platform::SetFileCalls(platform::SystemFileCalls());
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(
      platform::LastReportLine().rfind("Path/File access error in module KVQ-ACE  at address ", 0),
      0u)
      << platform::LastReportLine();
  EXPECT_EQ(FileNow(), OriginalWith(1, 1, 0x11));
}

}  // namespace
