// The entries the commands without a terminal list are the ones the entry scan lists.
#include "roster/records.h"

#include "roster_fixture.h"

namespace {

using roster_fixture::LongNames;
using roster_fixture::RosterFile;

class RosterRecordsTest : public testing_support::TempDirTest {};

TEST_F(RosterRecordsTest, ListsWhatTheScanLists) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    int declared;
    std::vector<std::string> names;
    int fileLength;  // -1 keeps it
  } cases[] = {
      {"no file bytes", 0, {}, 0},
      {"count 0, entries held", 0, LongNames(3), -1},
      {"count 9: names cut to 10", 9, LongNames(9), -1},
      {"count 12, 624 bytes", 12, LongNames(12), 624},
      {"count 12, 625 bytes", 12, LongNames(12), 625},
      {"count 20, first 15", 20, LongNames(20), -1},
      {"zero byte inside a name", 2, {"AB\0CD"s, "\x1b[2J"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    testing_support::Bytes data = RosterFile(c.declared, c.names);
    if (c.fileLength >= 0) data.resize(static_cast<std::size_t>(c.fileLength));
    testing_support::WriteBytes("ROSTER.DAT", data);
    roster::RosterState scanned;
    roster::ScanEntries(scanned);

    const auto listed = roster::ListEntries(data, static_cast<std::int64_t>(data.size()));
    ASSERT_EQ(static_cast<int>(listed.size()), scanned.ListedCount);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i].Label, scanned.RosterEntries[i].EntryName) << "entry " << i + 1;
      EXPECT_EQ(listed[i].Base, scanned.RosterEntries[i].RecordBase) << "entry " << i + 1;
    }
  }
}

// The name the journal gives an entry: all 16 name bytes, a zero byte as a blank, trailing blanks
// cut; the list's label stops at the first zero byte.
TEST_F(RosterRecordsTest, NamesAsTheJournalNamesThem) {
  using namespace std::string_literals;
  const testing_support::Bytes data = RosterFile(1, {"AB\0CD\0\0"s});
  const auto listed = roster::ListEntries(data, static_cast<std::int64_t>(data.size()));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Label, "AB");
  EXPECT_EQ(listed[0].Name, "AB CD");
}

}  // namespace
