// The inspector lines in the ace editor: the selected pilot's record in the picker, the loaded
// record under the cursor, and no work at all when the terminal has no rows below the screen.
#include <fstream>

#include "ace_fixture.h"
#include "core/arguments.h"
#include "platform/devices/lines_below.h"
#include "platform/devices/speaker.h"
#include "platform/files/file_seam.h"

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
    platform::script::ScriptAction([&lines] {
      lines[0] = platform::LineBelowScreen(0), lines[1] = platform::LineBelowScreen(1);
    });
  }
};

TEST_F(AceInspectorTest, PickerNamesTheSelectedBaseAndTheLoadShowsTheCursor) {
  WriteBytes("ACE.DAT", StandardAceFile());  // 3126 bytes
  platform::script::ScriptSetRowsBelow(2);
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
  platform::script::ScriptSetRowsBelow(3);
  session();
  std::string tall[2];
  Capture(tall);
  ASSERT_TRUE(Run().exhausted);
  EXPECT_GT(factCalls, 0);
  EXPECT_NE(tall[1], "");

  platform::script::ScriptReset();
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

// A move on a terminal of 25 rows empties the lines: made taller again, it shows no place the
// cursor has left.
TEST_F(AceInspectorTest, ATerminalMadeTallerShowsNoOlderPlace) {
  WriteBytes("ACE.DAT", StandardAceFile());
  platform::script::ScriptSetRowsBelow(2);
  std::string before[2], grown[2];
  Keys("\r");
  Capture(before);
  platform::script::ScriptAction([] { platform::script::ScriptSetRowsBelow(0); });
  Keys("{Right}");
  platform::script::ScriptAction([&grown] {
    platform::script::ScriptSetRowsBelow(2);
    grown[0] = platform::LineBelowScreen(0), grown[1] = platform::LineBelowScreen(1);
  });
  Keys("{Right}");
  ASSERT_TRUE(Run().exhausted);
  EXPECT_NE(before[0], "");
  EXPECT_EQ(grown[0], "");
  EXPECT_EQ(grown[1], "");
}

// Bytes another program appends to ACE.DAT.
void Grow(int bytes) {
  std::ofstream("ACE.DAT", std::ios::binary | std::ios::app) << std::string(bytes, 'x');
}

// A cursor move shows the facts kept; they are looked up again after a load, an edit, a resize
// and once a second has passed, and only then show what another program changed.
TEST_F(AceInspectorTest, FileFactsAreLookedUpAtALoadAnEditAResizeAndOnceASecond) {
  WriteBytes("ACE.DAT", StandardAceFile());  // 3126 bytes
  platform::script::ScriptSetRowsBelow(2);
  struct Seen {
    int calls = 0;
    std::string line;
  };
  auto see = [](Seen& seen) {
    platform::script::ScriptAction([&seen] {
      seen.calls = factCalls;
      seen.line = platform::LineBelowScreen(0).substr(0, 28);
    });
  };
  Seen loaded, moved, aSecondLater, edited, resized, reloaded;
  Keys("\r");
  see(loaded);
  platform::script::ScriptAction([] { Grow(10); });
  Keys("{Right*30}{Left*10}");
  see(moved);
  platform::script::ScriptAction([] { platform::Pause(1.0); });
  Keys("{Right}");
  see(aSecondLater);
  platform::script::ScriptAction([] { Grow(10); });
  Keys("\r41\r\x1b");
  see(edited);
  platform::script::ScriptAction([] {
    Grow(10);
    platform::script::ScriptSetRowsBelow(2);
  });
  Keys("{Down}");
  see(resized);
  platform::script::ScriptAction([] { Grow(10); });
  Keys("L{Down}\r");
  see(reloaded);
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(loaded.line, "ACE.DAT  3126 bytes = 0x0C36");
  EXPECT_EQ(moved.calls, loaded.calls) << "40 moves looked at the file";
  EXPECT_EQ(moved.line, loaded.line);
  EXPECT_EQ(aSecondLater.calls, moved.calls + 1);
  EXPECT_EQ(aSecondLater.line, "ACE.DAT  3136 bytes = 0x0C40");
  EXPECT_EQ(edited.line, "ACE.DAT  3146 bytes = 0x0C4A");
  EXPECT_EQ(resized.line, "ACE.DAT  3156 bytes = 0x0C54");
  EXPECT_EQ(reloaded.line, "ACE.DAT  3166 bytes = 0x0C5E");
}

// Under -R with ACE.DAT missing while another program keeps changing the folder: the load says
// on row 22 that nothing is written, row 26 that nothing creates the file; moves look at neither
// the file nor the folder, and the look once a second is at the name as resolved, not the folder.
TEST_F(AceInspectorTest, ReadOnlyWithoutTheFileSaysSoAndMovesLookAtNothing) {
  platform::script::ScriptSetRowsBelow(2);
  static int folderLooks = 0;  // a folder read begins with a look at the folder
  folderLooks = 0;
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.writable = [](const char* path) {
    ++factCalls;
    return platform::SystemFileCalls().writable(path);
  };
  calls.stat = [](const char* path, struct stat* info) {
    if (std::string_view(path) == ".") ++folderLooks;
    return platform::SystemFileCalls().stat(path, info);
  };
  testing_support::FakeFileCalls::Set(calls);
  struct Seen {
    int facts = 0, folder = 0;
  };
  auto see = [](Seen& seen) {
    platform::script::ScriptAction([&seen] { seen = {factCalls, folderLooks}; });
  };
  auto changeFolder = [](int k) {
    platform::script::ScriptAction(
        [k] { testing_support::WriteFile("other" + std::to_string(k), ""); });
  };
  std::string row22, row26;
  Seen loaded, moved, aSecondLater;
  Keys("\r");
  platform::script::ScriptAction([&] {
    row22 = testing_support::ScreenText(22);
    row26 = platform::LineBelowScreen(0);
  });
  see(loaded);
  for (int k = 0; k < 20; ++k) {
    changeFolder(k);
    Keys("{Right}");
  }
  // The last offset's next byte lies behind the record, in the file that is not there.
  Keys("{Left*3}");
  see(moved);
  changeFolder(20);
  platform::script::ScriptAction([] { platform::Pause(1.0); });
  Keys("{Right}");
  see(aSecondLater);
  const platform::script::RunOutcome outcome = platform::script::RunScripted(
      [] { ace::StartWith(ace::Facts("0"), core::RunOptions{.ReadOnly = true}); });
  ASSERT_TRUE(outcome.exhausted);

  EXPECT_EQ(row22.substr(0, 34), "Read-only (-R): nothing is written");
  EXPECT_EQ(row26, "ACE.DAT  not found; -R creates nothing  at 0x0517 1303 = 0x0516 + offset 001");
  EXPECT_EQ(moved.facts, loaded.facts);
  EXPECT_EQ(moved.folder, loaded.folder);
  EXPECT_EQ(aSecondLater.facts, moved.facts + 1);
  EXPECT_EQ(aSecondLater.folder, moved.folder);
  EXPECT_FALSE(testing_support::Exists("ACE.DAT"));
}

}  // namespace
}  // namespace ace_test
