// The pilot names on row 1: where the name pointer leads, and names that could break the screen.
#include <string>

#include "ace_fixture.h"

namespace ace_test {
namespace {

using testing_support::ScreenText;
using testing_support::WriteBytes;

struct NameCase {
  const char* name;
  int pointer;         // bytes 4 and 5 of every record
  std::size_t place;   // file offset of the text, 0 for none
  std::string text;    // bytes written there
  std::string first;   // cell codes from row 1, column 2
  std::string second;  // cell codes from row 1, column 57
};

// Test listings name a case by its name instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.name;
}

class NamePointerTest : public AceTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NamePointerTest, NamesFollowThePointer) {
  const NameCase& c = GetParam();
  testing_support::Bytes bytes = StandardAceFile();
  PointAllAt(bytes, c.pointer);
  if (c.place != 0) Put(bytes, c.place, c.text);
  WriteBytes("ACE.DAT", bytes);
  Enter();
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(Row1(2, static_cast<int>(c.first.size())), c.first);
  EXPECT_EQ(ScreenText(1, 2 + static_cast<int>(c.first.size()), 55),
            std::string(54 - c.first.size(), ' '));
  EXPECT_EQ(Row1(57, static_cast<int>(c.second.size())), c.second);
  EXPECT_EQ(ScreenText(1, 57 + static_cast<int>(c.second.size()), 80),
            std::string(24 - c.second.size(), ' '));
}

const std::string Z(1, '\0');

const NameCase kNameCases[] = {
    {"PointerZero", 0, kNameArea, std::string("Ann") + Z + "Bee" + Z, "Ann", Z + "Bee"},
    // The first byte always belongs to the first name, even when it is zero.
    {"PointerAtZeroByte", 0, kNameArea, Z + "Cat" + Z + "Dog" + Z, Z + "Cat", Z + "Dog"},
    {"PointerAbove32767", 40000, kNameArea + 40000, std::string("Far") + Z + "Away" + Z, "Far",
     Z + "Away"},
    {"HighestPointer", 65535, kNameArea + 65535, std::string("Edge") + Z + "End" + Z, "Edge",
     Z + "End"},
    // Past the end of the file every byte reads as zero.
    {"PointerPastEnd", 65535, 0, "", Z, Z},
};

INSTANTIATE_TEST_SUITE_P(Pointers, NamePointerTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Control bytes in a name show as glyphs, and long names are cut to their places, so the frame,
// the list and the grid look exactly as with plain names.
TEST_F(AceTest, ControlBytesAndLongNamesLeaveTheScreenIntact) {
  testing_support::Bytes plain = StandardAceFile();
  PointAllAt(plain, 0);
  Put(plain, kNameArea, std::string("Plain") + Z + "Name" + Z);
  WriteBytes("ACE.DAT", plain);
  Enter();
  ASSERT_TRUE(Run().exhausted);
  std::string reference[25];
  for (int row = 2; row <= 25; ++row) reference[row - 1] = ScreenText(row);

  const std::string controls = "\x0c\x0b\x0d\x0a\x07\x09\x1c\x1d\x1e\x1f\x08\x1b";
  const std::string first = controls + std::string(80, 'X');
  const std::string second = "\x0d\x0c\x0a" + std::string(40, 'Y');
  testing_support::Bytes hostile = plain;
  Put(hostile, kNameArea, first + Z + second + Z);
  platform::ScriptReset();
  WriteBytes("ACE.DAT", hostile);
  Enter();
  ASSERT_TRUE(Run().exhausted);

  for (int row = 2; row <= 25; ++row) EXPECT_EQ(ScreenText(row), reference[row - 1]) << row;
  EXPECT_EQ(Row1(1, 1), " ");
  EXPECT_EQ(Row1(2, 54), first.substr(0, 54));
  EXPECT_EQ(Row1(56, 1), "\xB3");
  EXPECT_EQ(Row1(57, 24), Z + second.substr(0, 23));
}

// A shorter name that follows a longer one leaves no letters of it behind.
TEST_F(AceTest, ShorterNamesReplaceLongerOnesCompletely) {
  testing_support::Bytes bytes = StandardAceFile();
  PointAllAt(bytes, 0);
  bytes[23 * kRecordLength + 4] = 100;  // Pilot B2 lies in slot 23
  Put(bytes, kNameArea, std::string(30, 'F') + Z + std::string(30, 'S') + Z);
  Put(bytes, kNameArea + 100, std::string("Al") + Z + "Bo" + Z);
  WriteBytes("ACE.DAT", bytes);
  std::string longNames;
  Enter();
  platform::ScriptAction([&] { longNames = Row1(2, 30) + "|" + Row1(57, 24); });
  Press("L_\r");
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(longNames, std::string(30, 'F') + "|" + Z + std::string(23, 'S'));
  EXPECT_EQ(ScreenText(1, 1, 55), " Al" + std::string(52, ' '));
  EXPECT_EQ(Row1(57, 24), Z + "Bo" + std::string(21, ' '));
}

}  // namespace
}  // namespace ace_test
