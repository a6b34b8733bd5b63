// The pilots the commands without a terminal list: the table's labels and bases, and each first
// name as the loader reads it.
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
    char first[16];
    std::snprintf(first, sizeof first, "First %02d", ace::AceTable[i].RecordBase / kRecordLength);
    EXPECT_EQ(pilots[i].Name, first) << "pilot " << i + 1;
  }
  // The editor shows the same name for the pilot loaded first.
  testing_support::WriteBytes("ACE.DAT", bytes);
  Keys("\r");
  ASSERT_TRUE(Run().exhausted);
  EXPECT_EQ(Row1(2, static_cast<int>(pilots[0].Name.size())), pilots[0].Name);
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
