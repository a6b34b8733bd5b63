// F in the roster editor: the entries searched are those the list holds.
#include <string>

#include "roster_fixture.h"

namespace {

using namespace roster_fixture;
using testing_support::ScreenText;
using testing_support::WriteBytes;

class FindTest : public RosterTest {};

// Entry 3 holds B0 at offset 112 and nowhere else holds it.
TEST_F(FindTest, FindLoadsAListedEntryAndPassesOverEntriesNotListed) {
  WriteBytes("ROSTER.DAT", RosterFile(3, {"ALPHA", "BRAVO", "CHARLIE"}));
  Keys("\rfb0\r");
  ASSERT_TRUE(Run().exhausted);
  EXPECT_EQ(ScreenText(22, 1, 34), "Found B0 at offset 112 of Entry 3 ");
  EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 3");
  EXPECT_EQ(ScreenText(1, 2, 8), "CHARLIE");
  EXPECT_EQ(testing_support::GridCell(112), "B0");
  EXPECT_TRUE(Highlighted(112));

  // Declaring two entries, the list holds two: the third is not searched.
  platform::script::ScriptReset();
  WriteBytes("ROSTER.DAT", RosterFile(2, {"ALPHA", "BRAVO", "CHARLIE"}));
  Keys("\rFB0\r");
  ASSERT_TRUE(Run().exhausted);
  EXPECT_EQ(ScreenText(22), "B0 is in no record" + std::string(62, ' '));
  EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 1");
  EXPECT_TRUE(Highlighted(0));
}

// A name of 16 control bytes is named escaped, four columns a byte: the message is clipped to
// row 22 and nothing of it runs onto the help line or further down.
TEST_F(FindTest, ALongEscapedNameStaysOnRow22) {
  WriteBytes("ROSTER.DAT", RosterFile(3, {"ALPHA", "BRAVO", std::string(16, '\x01')}));
  Keys("\rfb0\r");
  ASSERT_TRUE(Run().exhausted);
  EXPECT_EQ(ScreenText(22, 1, 47), "Found B0 at offset 112 of Entry 3 \"\\x01\\x01\\x01");
  EXPECT_EQ(ScreenText(23, 1, 63), core::HelpLine);
  EXPECT_EQ(ScreenText(24).find("x01"), std::string::npos);
}

}  // namespace
