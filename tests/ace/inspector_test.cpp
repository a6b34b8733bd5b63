// The inspector lines in the ace editor: the selected pilot's record in the picker, the loaded
// record under the cursor, and no work at all when the terminal has no rows below the screen.
#include "ace_fixture.h"
#include "platform/files.h"
#include "platform/lines_below.h"

namespace ace_test {
namespace {

using testing_support::WriteBytes;

// Access checks of the file layer, counted: only the inspector's look at the file makes them (stat
// is made by the loaders too, which check a file's kind before they open it).
int factCalls = 0;

class AceInspectorTest : public AceTest {
 protected:
  void SetUp() override {
    AceTest::SetUp();
    factCalls = 0;
    platform::FileCalls calls = platform::SystemFileCalls();
    calls.writable = [](const char* path) {
      ++factCalls;
      return platform::SystemFileCalls().writable(path);
    };
    testing_support::FakeFileCalls::Set(calls);
  }
  static void Capture(std::string (&lines)[2]) {
    platform::ScriptAction([&lines] {
      lines[0] = platform::LineBelowScreen(0), lines[1] = platform::LineBelowScreen(1);
    });
  }
};

TEST_F(AceInspectorTest, PickerNamesTheSelectedBaseAndTheLoadShowsTheCursor) {
  WriteBytes("ACE.DAT", StandardAceFile());  // 3126 bytes
  platform::ScriptSetRowsBelow(2);
  std::string opened[2], moved[2], loaded[2], reopened[2];
  Capture(opened);
  Keys("{Down}");  // list row 2, base 0x085B
  Capture(moved);
  Keys("\r");
  Capture(loaded);
  Keys("L");
  Capture(reopened);
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(opened[0], "ACE.DAT  3126 bytes = 0x0C36");
  EXPECT_EQ(opened[1], "record 1  base 0x0516 1302  to 0x0572 1394");
  EXPECT_EQ(moved[1], "record 2  base 0x085B 2139  to 0x08B7 2231");
  EXPECT_EQ(loaded[0], opened[0] + "  at 0x085C 2140 = 0x085B + offset 001");
  // Offset k of every record holds k: offset 1 and 2 make le16 0201h.
  EXPECT_EQ(loaded[1], "u8   1  s8   +1  bin 00000001  '\x01'  le16 0201h   513   +513");
  EXPECT_EQ(reopened[1], moved[1]);
}

TEST_F(AceInspectorTest, AScreenOf25RowsGetsNoLinesAndNoFileLookUps) {
  WriteBytes("ACE.DAT", StandardAceFile());
  // The same session with and without rows below: picker, moves, an edit, the picker again.
  auto session = [] { Keys("{Down}\r{Right*2}{Up}\r41\r\x1bL\x1b"); };
  platform::ScriptSetRowsBelow(3);
  session();
  std::string tall[2];
  Capture(tall);
  ASSERT_TRUE(Run().exhausted);
  EXPECT_GT(factCalls, 0);
  EXPECT_NE(tall[1], "");

  platform::ScriptReset();
  WriteBytes("ACE.DAT", StandardAceFile());
  factCalls = 0;
  session();
  std::string flat[2];
  Capture(flat);
  ASSERT_TRUE(Run().exhausted);
  EXPECT_EQ(factCalls, 0);
  EXPECT_EQ(flat[0], "");
  EXPECT_EQ(flat[1], "");
  EXPECT_EQ(testing_support::GridCell(83), "41");  // the edit took place all the same
}

}  // namespace
}  // namespace ace_test
