// The pilot names on row 1: where the name pointer leads, and names that could break the screen.
#include <string>

#include "ace_fixture.h"
#include "platform/devices/speaker.h"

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
  Keys("\r");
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
  Keys("\r");
  ASSERT_TRUE(Run().exhausted);
  std::string reference[25];
  for (int row = 2; row <= 25; ++row) reference[row - 1] = ScreenText(row);

  const std::string controls = "\x0c\x0b\x0d\x0a\x07\x09\x1c\x1d\x1e\x1f\x08\x1b";
  const std::string first = controls + std::string(80, 'X');
  const std::string second = "\x0d\x0c\x0a" + std::string(40, 'Y');
  testing_support::Bytes hostile = plain;
  Put(hostile, kNameArea, first + Z + second + Z);
  platform::script::ScriptReset();
  WriteBytes("ACE.DAT", hostile);
  Keys("\r");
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
  Keys("\r");
  platform::script::ScriptAction([&] { longNames = Row1(2, 30) + "|" + Row1(57, 24); });
  Keys("L{Down}\r");
  ASSERT_TRUE(Run().exhausted);

  EXPECT_EQ(longNames, std::string(30, 'F') + "|" + Z + std::string(23, 'S'));
  EXPECT_EQ(ScreenText(1, 1, 55), " Al" + std::string(52, ' '));
  EXPECT_EQ(Row1(57, 24), Z + "Bo" + std::string(21, ' '));
}

// Description texts come from a file as well: their control bytes show as glyphs. Offset 1's text
// would climb into the grid and print "FF" over offset 4's cell, offset 2's tabs would scroll the
// screen, offset 3's form feed would clear it and offset 4's bell would ring, in the grid and in
// the picker alike.
TEST_F(AceTest, ControlBytesInDescriptionsShowAsGlyphs) {
  const std::string climb = std::string(18, '\x1e') + "\x1c" + "FF\x1f\x1f";
  const std::string tabs = "x" + std::string(64, '\t');
  const std::string clear = "A\x0c";
  const std::string bell = "\x07\x1e\x1e";
  struct Session {
    std::string descriptions;
    std::string prompt;  // row 23 while value entry waits on offset 4
    std::string screen[25];
    int bells = 0;
  };
  Session plain, hostile;
  plain.descriptions = "1,One\r\n2,Two\r\n3,Three\r\n4,Four\r\nEND\r\n";
  hostile.descriptions =
      "1," + climb + "\r\n2," + tabs + "\r\n3," + clear + "\r\n4," + bell + "\r\nEND\r\n";
  for (Session* session : {&plain, &hostile}) {
    platform::script::ScriptReset();
    testing_support::WriteFile("KVQ_ACE.DAT", session->descriptions);
    WriteBytes("ACE.DAT", StandardAceFile());
    Keys("\r{Right*3}\r");  // load pilot B1 (slot 14), move to offset 4, open value entry
    platform::script::ScriptAction([session] { session->prompt = ScreenText(23, 1, 20); });
    Keys("FF\r\x1b{Left}L");  // write FF into offset 4, leave, back to 4 and open the picker
    ASSERT_TRUE(Run().exhausted);
    for (int row = 1; row <= 25; ++row) session->screen[row - 1] = ScreenText(row);
    session->bells = platform::BellsRung();
    EXPECT_EQ(testing_support::ReadBytes("ACE.DAT")[14 * kRecordLength + 4], 0xFF);
  }
  // The grid showed the file's byte, so the prompt offered it and typing FF changed it.
  EXPECT_EQ(hostile.prompt, "Change from C0 to ..");
  EXPECT_EQ(hostile.bells, 0);
  // Every row but the offset line looks as with plain descriptions; that line holds the bytes.
  for (int row = 1; row <= 25; ++row) {
    if (row == 21) continue;
    EXPECT_EQ(hostile.screen[row - 1], plain.screen[row - 1]) << row;
  }
  EXPECT_EQ(plain.screen[20], "Offset: 004 - Four" + std::string(62, ' '));
  EXPECT_EQ(hostile.screen[20], "Offset: 004 - " + bell + std::string(63, ' '));
}

}  // namespace
}  // namespace ace_test
