// The pilots the commands without a terminal list: the table's labels and bases, and each pilot's
// names as the loader reads them.
#include "ace/records.h"

#include "ace_fixture.h"

namespace ace_test {
namespace {

TEST_F(AceTest, ListsTheTableWithTheNamesTheLoaderShows) {
  const Bytes bytes = StandardAceFile();
  const auto pilots = ace::ListPilots(bytes, static_cast<std::int64_t>(bytes.size()));
  ASSERT_EQ(pilots.size(), 25u);
  for (std::size_t i = 0; i < pilots.size(); ++i) {
    EXPECT_EQ(pilots[i].Label, ace::AceTable[i].Label);
    EXPECT_EQ(pilots[i].Base, ace::AceTable[i].RecordBase);
    // The first and the second name, as row 1 shows them.
    char names[48];
    const int slot = ace::AceTable[i].RecordBase / kRecordLength;
    std::snprintf(names, sizeof names, "First %02d Second %02d", slot, slot);
    EXPECT_EQ(pilots[i].Name, names) << "pilot " << i + 1;
  }
  // The editor shows the same first name for the pilot loaded first.
  testing_support::WriteBytes("ACE.DAT", bytes);
  Keys("\r");
  ASSERT_TRUE(Run().exhausted);
  const std::string first = pilots[0].Name.substr(0, pilots[0].Name.find(" Second"));
  EXPECT_EQ(Row1(2, static_cast<int>(first.size())), first);
}

TEST(AceRecordsTest, NamesFollowTheLoadersRule) {
  const std::string z(1, '\0');
  const struct {
    const char* name;
    int pointer;
    std::string text;  // at the pointer
    std::string first;
  } cases[] = {
      {"first byte zero belongs to the name", 0, z + "Cat" + z, z + "Cat"},
      {"pointer above 32767", 40000, "Far" + z, "Far"},
      {"past the end reads as zero", 65535, "", z},
      {"cut to the 54 columns of row 1", 0, std::string(80, 'X') + z, std::string(54, 'X')},
      {"the end of the file ends it", 0, std::string(10, 'Y'), std::string(10, 'Y')},
  };
  for (const auto& c : cases) {
    Bytes bytes = StandardAceFile();
    PointAllAt(bytes, c.pointer);
    const std::size_t at =
        static_cast<std::size_t>(kNameArea) + static_cast<std::size_t>(c.pointer);
    bytes.resize(at, 0);
    Put(bytes, at, c.text);
    const auto pilots = ace::ListPilots(bytes, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(pilots[24].Name, c.first) << c.name;
  }
}

}  // namespace
}  // namespace ace_test
