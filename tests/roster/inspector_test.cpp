// The inspector lines in the roster editor: the selected entry's base in the picker and the name
// bytes under the cursor.
#include "platform/devices/lines_below.h"
#include "roster_fixture.h"

namespace roster_fixture {
namespace {

// Queues a reading of both lines for that point in the script; nothing is read at the call. The
// array is held by reference and must outlive Run().
void Capture(std::string (&lines)[2]) {
  platform::script::ScriptAction([&lines] {
    lines[0] = platform::LineBelowScreen(0), lines[1] = platform::LineBelowScreen(1);
  });
}

class RosterInspectorTest : public RosterTest {};

TEST_F(RosterInspectorTest, PickerBaseThenTheNameBytes) {
  // Four bytes precede the entries and each takes 124: 4 + 3 * 124 = 376. Entry 2 therefore covers
  // 128 to 251.
  testing_support::WriteBytes("ROSTER.DAT", RosterFile(3, LongNames(3)));  // 376 bytes
  platform::script::ScriptSetRowsBelow(4);
  std::string opened[2], moved[2], loaded[2];
  Capture(opened);
  Keys("{Down}");  // entry 2 at 128
  Capture(moved);
  Keys("\r");
  Capture(loaded);
  Keys("{Right}");  // offset 1
  std::string name[2];
  Capture(name);
  // Fifteen steps from offset 1 reach 16, the offset that Enter then skips.
  Keys("{Right*15}");
  Keys("\r");  // Enter on the skipped offset 16 moves to 17
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(opened[0], "ROSTER.DAT  376 bytes = 0x0178");
  EXPECT_EQ(opened[1], "record 1  base 0x0004 4  to 0x007F 127");
  EXPECT_EQ(moved[1], "record 2  base 0x0080 128  to 0x00FB 251");
  EXPECT_EQ(loaded[0], "ROSTER.DAT  376 bytes = 0x0178  at 0x0080 128 = 0x0080 + offset 000");
  // "ENTRY-02-ABCDEFG": E and N, then N and T.
  EXPECT_EQ(loaded[1], "u8  69  s8  +69  bin 01000101  'E'  le16 4E45h 20037 +20037");
  EXPECT_EQ(name[0], "ROSTER.DAT  376 bytes = 0x0178  at 0x0081 129 = 0x0080 + offset 001");
  EXPECT_EQ(name[1], "u8  78  s8  +78  bin 01001110  'N'  le16 544Eh 21582 +21582");
  // Needs no Capture, as the lines stay as the last key left them: 128 + 17 = 145.
  EXPECT_EQ(platform::LineBelowScreen(0),
            "ROSTER.DAT  376 bytes = 0x0178  at 0x0091 145 = 0x0080 + offset 017");
  EXPECT_EQ(platform::LineBelowScreen(1),
            "u8  49  s8  +49  bin 00110001  '1'  le16 3231h 12849 +12849");
}

TEST_F(RosterInspectorTest, ThePickerSaysWhenTheFileDeclaresMoreEntriesThanItLists) {
  // The list is bounded by the declared count, by the entries the file holds and by 15. The note
  // appears only when fewer are listed than declared, so 15 of 15 shows none.
  const struct {
    int declared, held;
    const char* first;
  } cases[] = {
      {20, 20, "ROSTER.DAT  2484 bytes = 0x09B4  15 of 20 entries listed"},
      {15, 15, "ROSTER.DAT  1864 bytes = 0x0748"},
      {5, 2, "ROSTER.DAT  252 bytes = 0x00FC  2 of 5 entries listed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    platform::script::ScriptReset();
    testing_support::WriteBytes("ROSTER.DAT", RosterFile(c.declared, LongNames(c.held)));
    platform::script::ScriptSetRowsBelow(2);
    std::string opened[2];
    Capture(opened);
    ASSERT_TRUE(Run().exhausted);
    EXPECT_EQ(opened[0], c.first);
  }
}

}  // namespace
}  // namespace roster_fixture
