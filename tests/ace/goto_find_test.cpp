// G and F in the ace editor: going to an offset to edit it, and a find that loads another pilot.
#include <string>

#include "ace/picker.h"
#include "ace_fixture.h"
#include "core/grid.h"

namespace ace_test {
namespace {

using testing_support::ByteAt;
using testing_support::ReadBytes;
using testing_support::ScreenText;
using testing_support::WriteBytes;

// Pilot V: offset 10 set to 05 and 11 to 63, a mistaken 99 at 12 taken back with U.
TEST_F(AceTest, GoToEditsTheOffsetTypedAndUTakesTheMistakeBack) {
  const Bytes before = StandardAceFile();
  WriteBytes("ACE.DAT", before);
  Keys("V\r");  // the first pick: pilot V
  Keys(
      "G10\r"
      "05\r63\r99\r"
      "\x1b"
      "U");
  ASSERT_TRUE(Run().exhausted);

  Bytes expected = before;
  const int base = ace::RecordBaseOf(25);
  ByteAt(expected, base + 10) = 0x05;
  ByteAt(expected, base + 11) = 0x63;
  EXPECT_EQ(ReadBytes("ACE.DAT"), expected);
  EXPECT_EQ(testing_support::GridCell(12), "0C");
  EXPECT_EQ(ScreenText(22, 1, 37), "Offset 012 changed back from 99 to 0C");
}

TEST_F(AceTest, FindLoadsThePilotThatHoldsTheByteWithItsNames) {
  Bytes data = StandardAceFile();
  const int base = ace::RecordBaseOf(20);  // slot 3
  ByteAt(data, base + 50) = 0xF7;
  WriteBytes("ACE.DAT", data);
  Keys("\r");  // pilot 1
  Keys("FF7\r");
  std::string found;
  std::string names;
  platform::script::ScriptAction([&] {
    found = ScreenText(22);
    names = ScreenText(1, 2, 9) + "|" + ScreenText(1, 58, 66);
    EXPECT_EQ(testing_support::GridCell(50), "F7");
    EXPECT_EQ(ScreenText(21, 1, 11), "Offset: 050");
  });
  Keys("\r01\r\x1b");  // an edit there goes into pilot 20's record
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(found.substr(0, 55), "Found F7 at offset 050 of Pilot R1 \"First 03 Second 03\"");
  EXPECT_EQ(names, "First 03|Second 03");
  ByteAt(data, base + 50) = 0x01;
  EXPECT_EQ(ReadBytes("ACE.DAT"), data);
}

}  // namespace
}  // namespace ace_test
