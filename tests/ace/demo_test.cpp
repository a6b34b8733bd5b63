// The demo folder that the generator writes opens in the editor with its names.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>

#include "ace_fixture.h"

namespace ace_test {
namespace {

using testing_support::ReadBytes;
using testing_support::ScreenText;

TEST_F(AceTest, DemoFolderOpensWithItsNames) {
  ASSERT_EQ(std::system((std::string(KVQ_MAKE_DEMO) + " demo").c_str()), 0);
  std::filesystem::current_path("demo");

  const testing_support::Bytes roster = ReadBytes("ROSTER.DAT");
  ASSERT_EQ(roster.size(), 4u + 12 * 124);
  EXPECT_EQ(roster[2], 12);
  EXPECT_EQ(std::string(roster.begin() + 4 + 124, roster.begin() + 4 + 124 + 16),
            std::string("Birch") + std::string(11, '\0'));
  // With 12 entries the list shows 10 name bytes: each name must fit in them and differ.
  std::set<std::string> names;
  for (std::ptrdiff_t entry = 0; entry < 12; ++entry) {
    SCOPED_TRACE(entry);
    const auto field = roster.begin() + 4 + entry * 124;
    const std::string name(field, std::find(field, field + 16, 0));
    EXPECT_LE(name.size(), 10u);
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
  }
  EXPECT_GT(ReadBytes("ACE.DAT").size(), 2326u);

  Keys("V\r");  // Pilot V lies in slot 2, the third record
  ASSERT_TRUE(Run().exhausted);
  EXPECT_EQ(ScreenText(1, 1, 6), " Demo ");
  EXPECT_EQ(ScreenText(1, 58, 66), "Pilot 03 ");
  // The shipped description file names the pointer bytes.
  platform::script::ScriptReset();
  Keys("V\r{Right*3}");
  ASSERT_TRUE(Run().exhausted);
  EXPECT_EQ(ScreenText(21, 1, 40), "Offset: 004 - Name pointer (low byte)   ");
}

}  // namespace
}  // namespace ace_test
