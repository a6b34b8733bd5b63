/*
 * Checks how a CSV table is turned into a plan of byte changes against the data file. Plan writes
 * the text to t.csv and hands it to PlanImport, which gives back either a plan or nothing together
 * with a reason. The tests compare the listed changes with values worked out from the fixture's
 * known bytes, and the reasons with their expected wording. The last test joins export and import,
 * feeding an exported table straight back in.
 */
#include "core/table_import.h"

#include <gtest/gtest.h>

#include "core/csv.h"
#include "core/table_export.h"
#include "platform/files/read_only_file.h"
#include "table_fixture.h"

namespace {

using namespace testing_support;
using table_fixture::Ace;
using table_fixture::Roster;

class ImportTest : public table_fixture::TableTest {
 protected:
  std::optional<core::ImportPlan> Plan(const std::string& csv,
                                       const core::ProgramFacts& facts = Ace()) {
    WriteFile("t.csv", csv);
    // Cleared on each call, so a reason left by an earlier table cannot satisfy a later check.
    refusal_.clear();
    return core::PlanImport(facts, "t.csv", refusal_);
  }
  std::string refusal_;
};

// record index, offset, file offset, now, new
using Change = std::tuple<int, int, std::int64_t, int, int>;

// Flattens the plan into tuples, so a test can compare the whole list, order included, in one
// step.
std::vector<Change> Changes(const core::ImportPlan& plan) {
  std::vector<Change> list;
  for (const core::ImportChange& c : plan.Changes) {
    list.emplace_back(c.RecordIndex, c.RecordOffset, c.FileOffset, c.Now, c.New);
  }
  return list;
}

TEST_F(ImportTest, ChangesEachByteThatDiffersInRecordAndOffsetOrder) {
  // Pilot 21 is the record at 0, pilot 24 the one at 93; the columns come in any order, the
  // label and name columns are not read, an empty value or row changes nothing.
  const auto plan = Plan(
      "name,012 \"Rank\",Pilot,label,7\n"
      "x,0x0C,24,y,&H10\r\n"
      ",,,,\r\n"
      "z,40, 21 ,w,\r\n"
      "q,12,1,q,0\r\n");
  // Row 24 mixes number forms: 0x0C is 12 and &H10 is 16. Rows may end in LF or CR LF, and blanks
  // around 21 are dropped. Pilot 1 stands last in the table but comes first in the plan.
  ASSERT_TRUE(plan) << refusal_;
  // Pilot 1 (base 1302): 1314 % 251 = 59, 1309 % 251 = 54; pilot 24: 105 % 251, 100 % 251.
  EXPECT_EQ(Changes(*plan), (std::vector<Change>{{1, 7, 1309, 54, 0},
                                                 {1, 12, 1314, 59, 12},
                                                 {21, 12, 12, 12, 40},
                                                 {24, 7, 100, 100, 16},
                                                 {24, 12, 105, 105, 12}}));
  EXPECT_EQ(plan->Changes[0].RecordLabel, "Pilot B1");
  EXPECT_EQ(plan->Changes[0].RecordName, "Demo Two");
  // The plan carries the identity of the data file it was worked out from, the same one that
  // opening ACE.DAT gives.
  EXPECT_EQ(plan->Identity, platform::OpenReadOnly("ACE.DAT").identity);
}

TEST_F(ImportTest, ABytePastTheEndReadsAsZero) {
  Bytes cut = table_fixture::AceFile();
  cut.resize(10);  // pilot 21 keeps bytes 0 to 9
  WriteBytes("ACE.DAT", cut);
  const auto plan = Plan("pilot,009,010,011\r\n21,9,0,5\r\n");
  ASSERT_TRUE(plan) << refusal_;
  // Offset 9 already holds 9, and offset 10 lies past the end and counts as 0, so neither is a
  // change. Offset 11 also counts as 0, so 5 is a change even though its place is beyond the 10
  // bytes of the file.
  EXPECT_EQ(Changes(*plan), (std::vector<Change>{{21, 11, 11, 0, 5}}));
}

TEST_F(ImportTest, AFaultRefusesTheWholeTableNamingItsLine) {
  const struct {
    const char* csv;
    const char* refusal;
  } cases[] = {
      {"pilot,007,speed\r\n1,5,6\r\n", "t.csv line 1: unknown column 3 'speed'"},
      {"pilot,093\r\n", "t.csv line 1: column 2 names offset 93; a pilot has offsets 000 to 092"},
      {"pilot,7,007 Speed\r\n", "t.csv line 1: columns 2 and 3 both name offset 007"},
      {"label,007\r\n", "t.csv line 1: no column 'pilot' names the rows' records"},
      {"pilot,pilot\r\n", "t.csv line 1: more than one column 'pilot' names the rows' records"},
      {"pilot;007\r\n1;5\r\n",
       "t.csv line 1: unknown column 1 'pilot;007' (save the table with commas between fields)"},
      {"pilot,007\r\n1,5\r\n26,5\r\n", "t.csv line 3: unknown pilot '26' (the list has 1 to 25)"},
      {"pilot,007\r\n0,5\r\n", "t.csv line 2: unknown pilot '0' (the list has 1 to 25)"},
      {"pilot,007\r\n,5\r\n", "t.csv line 2: unknown pilot '' (the list has 1 to 25)"},
      {"pilot,007\r\n1,5\r\n\r\n01,6\r\n",
       "t.csv line 4: pilot 1 is named twice (first on line 2)"},
      {"pilot,007\r\n3,256\r\n", "t.csv line 2: offset 007 of pilot 3: '256' is not a number"},
      {"pilot,007\r\n3,-1\r\n", "'-1' is not a number from 0 to 255"},
      {"pilot,007\r\n3,1.5\r\n", "'1.5' is not a number from 0 to 255"},
      {"pilot,007\r\n3,0x100\r\n", "'0x100' is not a number from 0 to 255"},
      {"pilot,007\r\n3,&H\r\n", "'&H' is not a number from 0 to 255"},
      {"pilot,007\r\n3,\x1b[2J\x07\r\n", "'\\x1B[2J\\x07' is not a number from 0 to 255"},
      {"pilot,007\r\n3\r\n", "t.csv line 2: the row has 1 field, the header 2"},
      {"pilot,007\r\n3,4,5\r\n", "t.csv line 2: the row has 3 fields, the header 2"},
      {"pilot,007\r\n1,\"5\r\n", "t.csv line 2: the quoted field begun on this line is not closed"},
      {"", "t.csv: the table is empty; it needs a header row"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Plan(c.csv)) << c.csv;
    // A substring search, because some cases give only the part of the reason that matters to
    // them.
    EXPECT_NE(refusal_.find(c.refusal), std::string::npos) << c.csv << "\n" << refusal_;
  }
}

TEST_F(ImportTest, ATableOrDataFileThatCannotBeReadIsRefused) {
  // The seven bytes of the header come on top of the limit, so the file is just too long.
  // PlanImport is called directly because Plan would read t.csv instead.
  WriteFile("big.csv", "pilot\r\n" + std::string(core::kCsvFileLimit, '\n'));
  std::string refusal;
  EXPECT_FALSE(core::PlanImport(Ace(), "big.csv", refusal));
  EXPECT_EQ(refusal, "big.csv: it is longer than 1048576 bytes");

  std::filesystem::remove("ACE.DAT");
  // The table itself is in order here, so the refusal comes from the data file and names it by its
  // full path.
  EXPECT_FALSE(Plan("pilot,007\r\n1,5\r\n"));
  EXPECT_EQ(refusal_, (dir_ / "ACE.DAT").string() + ": No such file or directory");
}

// What --export writes reads back as no change; a value changed in it is the one change.
TEST_F(ImportTest, AnExportedTableReadsBackAsIs) {
  for (const core::ProgramFacts* facts : {&Ace(), &Roster()}) {
    for (const bool all : {false, true}) {
      SCOPED_TRACE(std::string(facts->Name) + (all ? " all" : ""));
      core::DataFileLook look;
      std::string reason;
      ASSERT_TRUE(core::LookAtDataFile(*facts, look, reason)) << reason;
      core::OffsetDescriptions texts;
      std::vector<bool> columns;
      ASSERT_TRUE(core::ReadShownDescriptions(*facts, texts, columns));
      // Turning on all columns takes the unnamed offsets through the round trip as well.
      if (all) columns.assign(columns.size(), true);
      std::string table;
      ASSERT_TRUE(core::ExportTable(*facts, look, texts, columns, table, reason)) << reason;
      const auto same = Plan(table, *facts);
      ASSERT_TRUE(same) << refusal_;
      EXPECT_TRUE(same->Changes.empty());

      // The second row's first value, whatever it is, becomes 255.
      const std::size_t row = table.find("\r\n2,");
      // Starting at the 2, the three searches pass the commas after the number, the label and the
      // name, so value is the comma before the first byte. This needs labels and names without
      // commas, which holds for the fixture's records.
      const std::size_t value = table.find(',', table.find(',', table.find(',', row + 2) + 1) + 1);
      const std::size_t end = table.find_first_of(",\r", value + 1);
      // 255 is sure to differ from the old value: the ace bytes stay below 251 and the roster
      // bytes reach at most 30 + 123 = 153.
      table.replace(value + 1, end - value - 1, "255");
      const auto one = Plan(table, *facts);
      ASSERT_TRUE(one) << refusal_;
      ASSERT_EQ(one->Changes.size(), 1u);
      EXPECT_EQ(one->Changes[0].RecordIndex, 2);
      EXPECT_EQ(one->Changes[0].New, 255);
    }
  }
}

}  // namespace
