#include "core/table_export.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace {

using namespace testing_support;
using table_fixture::Ace;
using table_fixture::Roster;

class ExportTest : public table_fixture::TableTest {
 protected:
  std::vector<std::string> Rows(const core::ProgramFacts& facts, bool all) {
    core::DataFileLook look;
    std::string reason;
    EXPECT_TRUE(core::LookAtDataFile(facts, look, reason)) << reason;
    core::OffsetDescriptions texts;
    std::vector<bool> columns;
    EXPECT_TRUE(core::ReadShownDescriptions(facts, texts, columns));
    if (all) columns.assign(columns.size(), true);
    std::string table;
    EXPECT_TRUE(core::ExportTable(facts, look, texts, columns, table, reason)) << reason;
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < table.size();) {
      const std::size_t end = table.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "a row without CR LF";
      if (end == std::string::npos) break;
      rows.push_back(table.substr(at, end - at));
      at = end + 2;
    }
    return rows;
  }
};

TEST_F(ExportTest, AColumnPerNamedOffsetARowPerRecordInListOrder) {
  const auto ace = Rows(Ace(), false);
  ASSERT_EQ(ace.size(), 26u);
  EXPECT_EQ(ace[0], "pilot,label,name,007 Speed,\"012 Rank, grade\",\"013 Top \"\"ace\"\"\"");
  // Pilot 1 is the record at 1302: 1309 % 251 and so on.
  EXPECT_EQ(ace[1], "1,Pilot B1,Demo Two,54,59,60");
  EXPECT_EQ(ace[21], "21,Pilot R2,Demo Two,7,12,13");

  // The roster's first 16 bytes share the name's text, but only offset 000 is named in the file.
  const auto roster = Rows(Roster(), false);
  ASSERT_EQ(roster.size(), 4u);
  EXPECT_EQ(roster[0], "entry,label,name,000 Name,019 Kills");
  EXPECT_EQ(roster[3], "3,CHARLIE,CHARLIE,67,49");

  const auto all = Rows(Roster(), true);
  EXPECT_TRUE(all[0].starts_with("entry,label,name,000 Name,001 Name,"));
  EXPECT_TRUE(all[0].ends_with(",123 Unknown"));
  EXPECT_TRUE(all[1].starts_with("1,ALPHA,ALPHA,65,76,80,72,65,0,"));
}

// Texts from the data file reach the table escaped, quoted where they hold a comma, and never as
// a formula; bytes past the end of the file are empty cells.
TEST_F(ExportTest, FileTextsAreEscapedAndDefused) {
  Bytes bytes = table_fixture::RosterFile();
  const std::string hostile = "=1+2,\x1b[2J\\";
  std::copy(hostile.begin(), hostile.end(), bytes.begin() + 4);
  bytes.resize(4 + 2 * 124 + 21);  // the third entry ends after its byte 20
  WriteBytes("ROSTER.DAT", bytes);
  const auto rows = Rows(Roster(), false);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "1,\"'=1+2,\\x1B[2J\\x5C\",\"'=1+2,\\x1B[2J\\x5C\",61,29");
  EXPECT_EQ(rows[3], "3,CHARLIE,CHARLIE,67,49");
  bytes.resize(4 + 2 * 124 + 19);
  WriteBytes("ROSTER.DAT", bytes);
  EXPECT_EQ(Rows(Roster(), false)[3], "3,CHARLIE,CHARLIE,67,");
}

}  // namespace
