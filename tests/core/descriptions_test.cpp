/*
 * Exercises the reader of the description files: whole files through core::ReadDescriptions, and
 * single items through the functions that turn text into numbers. The reads run inside
 * RunScripted, which hands back a status, so a read that stops early can be checked as well. A
 * file is a run of number and text items ended by END, and the tables of cases spell out which
 * entries the pairs set. Entries count from 0 in both programs.
 */
#include "core/descriptions.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "platform/run/report.h"
#include "test_support.h"

namespace {

using namespace testing_support;

core::EditorProfile Ace() {
  return editor_fixture::AceValues();
}
core::EditorProfile Roster() {
  return editor_fixture::RosterValues();
}

// Reads a description file holding text under the profile's name.
core::OffsetDescriptions Read(const core::EditorProfile& profile, const std::string& text) {
  WriteFile(profile.DescriptionFileName, text);
  core::OffsetDescriptions result;
  // The read fills result through the reference captured by the callback. The status is tested
  // with EXPECT because gtest's fatal ASSERT macros return without a value, which this function
  // cannot do.
  const auto outcome =
      platform::script::RunScripted([&] { result = core::ReadDescriptions(profile); });
  EXPECT_EQ(outcome.status, 0) << platform::LastReportLine();
  return result;
}

// The same lines once with CR LF and once with LF line ends.
std::vector<std::string> BothLineEnds(const std::vector<std::string>& lines) {
  std::string crlf, lf;
  for (const std::string& line : lines) {
    crlf += line + "\r\n";
    lf += line + "\n";
  }
  return {crlf, lf};
}

class DescriptionsTest : public TempDirTest {};

// Names just the entries that matter to a case, by index from 0; for the roster, number 1 in the
// file is therefore entry 0.
struct DescriptionCase {
  const char* name;
  bool roster;
  std::vector<std::string> lines;
  std::vector<std::pair<int, std::string>> expected;  // entry, text
};

TEST_F(DescriptionsTest, PairsSetEntriesByTheReaderRules) {
  const std::string seventy(70, 'x');
  // The pairing explains the less plain cases. '5,Rank, grade' holds three items, so 'grade'
  // counts as number 0 and takes the next line, 'Zero', as its text. '2,END' sets entry 2 to 'END'
  // and reading goes on, but 99 is out of range, and END as the text of a skipped pair ends the
  // reading.
  const DescriptionCase cases[] = {
      {"pair on one line", false, {"5,Rank", "END"}, {{5, "Rank"}, {4, "Unknown"}}},
      {"pair over two lines", false, {"5", "Rank", "END"}, {{5, "Rank"}}},
      {"unquoted comma splits; grade is number 0",
       false,
       {"5,Rank, grade", "Zero", "END"},
       {{5, "Rank"}, {0, "Zero"}}},
      {"quoted text keeps its comma", false, {"5,\"Rank, grade\"", "END"}, {{5, "Rank, grade"}}},
      {"halves round to even",
       false,
       {"6.5,six", "7.5,eight", "END"},
       {{6, "six"}, {8, "eight"}, {7, "Unknown"}}},
      {"hexadecimal", false, {"&H10,sixteen", "END"}, {{16, "sixteen"}}},
      {"entry 93 is set, 94 and -1 skipped",
       false,
       {"93,last", "94,over", "-1,under", "END"},
       {{93, "last"}}},
      {"roster numbers from 1",
       true,
       {"1,first", "124,end byte", "END"},
       {{0, "first"}, {123, "end byte"}, {124, "Unknown"}}},
      {"roster 0 and 125 skipped",
       true,
       {"0,zero", "125,over", "2,two", "END"},
       {{0, "Unknown"}, {1, "two"}}},
      {"empty line is number 0 (ace)", false, {"", "Zero text", "END"}, {{0, "Zero text"}}},
      {"not a number is 0 (ace)", false, {"abc,Zero text", "END"}, {{0, "Zero text"}}},
      {"not a number is -1 and dropped (roster)",
       true,
       {"abc,dropped", "2,two", "END"},
       {{0, "Unknown"}, {1, "two"}}},
      {"70 characters cut to 65", false, {"3," + seventy, "END"}, {{3, std::string(65, 'x')}}},
      {"a text beyond the item limit is cut; the next pair is read",
       false,
       {"3," + std::string(40000, 'y'), "4,four", "END"},
       {{3, std::string(65, 'y')}, {4, "four"}}},
      {"empty text is Unknown", false, {"3,", "END"}, {{3, "Unknown"}}},
      {"later pair replaces earlier", false, {"3,a", "3,b", "END"}, {{3, "b"}}},
      {"lower-case end is number 0", false, {"end", "zero", "END"}, {{0, "zero"}}},
      {"END as an accepted text is a text",
       false,
       {"2,END", "3,three", "END"},
       {{2, "END"}, {3, "three"}}},
      {"END as a skipped text ends reading", false, {"99,END", "3,three"}, {{3, "Unknown"}}},
      {"only END", false, {"END"}, {{0, "Unknown"}, {93, "Unknown"}}},
      {"out of 16-bit range skips its pair",
       false,
       {"40000,big", "-40000,small", "1,one", "END"},
       {{1, "one"}}},
      {"blanks and sign before number", false, {"  +7 ,seven", "END"}, {{7, "seven"}}},
  };
  for (const DescriptionCase& c : cases) {
    for (const std::string& text : BothLineEnds(c.lines)) {
      SCOPED_TRACE(std::string(c.name) +
                   (text.find('\r') != std::string::npos ? " (CR LF)" : " (LF)"));
      const core::EditorProfile profile = c.roster ? Roster() : Ace();
      const core::OffsetDescriptions d = Read(profile, text);
      // Stops the test before d[entry] could index past the end; the roster's 125 entries make 124
      // a valid index.
      ASSERT_EQ(d.size(), static_cast<std::size_t>(profile.DescriptionCount));
      for (const auto& [entry, expected] : c.expected) EXPECT_EQ(d[entry], expected) << entry;
      for (const std::string& t : d) {
        EXPECT_GE(t.size(), 1u);
        EXPECT_LE(t.size(), 65u);
      }
    }
  }
}

TEST_F(DescriptionsTest, NumberItemValues) {
  EXPECT_EQ(core::NumberItemValue("12"), 12);
  EXPECT_EQ(core::NumberItemValue(" -3.25"), -3.25);
  EXPECT_EQ(core::NumberItemValue("&hff"), 255);
  EXPECT_EQ(core::NumberItemValue("4x"), 4);
  EXPECT_EQ(core::NumberItemValue("x4"), 0);
  EXPECT_EQ(core::NumberItemValue(""), 0);
  EXPECT_EQ(core::EntryIndexOf("2.5", 0), 2);
  EXPECT_EQ(core::EntryIndexOf("3.5", 0), 4);
  EXPECT_EQ(core::EntryIndexOf("1", 1), 0);
  EXPECT_EQ(core::EntryIndexOf("32767", 0), 32767);
  // 32767 is the largest signed 16-bit number, so one more gives no index. A result can still lie
  // outside the list, as -32768 shows below, so having a value does not make it a usable index.
  EXPECT_EQ(core::EntryIndexOf("32768", 0), std::nullopt);
  EXPECT_EQ(core::EntryIndexOf("-32768", 0), -32768);
}

// Where the number of an item ends, so that what follows it can be named as ignored.
TEST_F(DescriptionsTest, ANumberItemIsReadUpToItsFirstOtherCharacter) {
  // The begin and end fields bound the number as a half-open range: after a blank and a tab, the 1
  // of '1e1' runs from 2 to 3. An item without a number leaves both at 0 with value 0, so isNumber
  // is what tells 'x4' from a real 0.
  struct Case {
    const char* item;
    bool isNumber;
    double value;
    std::size_t begin, end;
  };
  const Case cases[] = {
      {"0A", true, 0, 0, 1},     {" \t1e1", true, 1, 2, 3},  {"&H1G", true, 1, 0, 3},
      {"&HG", false, 0, 0, 0},   {"-.5x", true, -0.5, 0, 3}, {"+", false, 0, 0, 0},
      {"5.", true, 5, 0, 2},     {"1.2.3", true, 1.2, 0, 3}, {"x4", false, 0, 0, 0},
      {"12 34", true, 12, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const core::NumberReading reading = core::ReadNumberItem(c.item);
    EXPECT_EQ(reading.IsNumber, c.isNumber);
    EXPECT_EQ(reading.Value, c.value);
    EXPECT_EQ(reading.Begin, c.begin);
    EXPECT_EQ(reading.End, c.end);
    EXPECT_EQ(core::NumberItemValue(c.item), c.value);
    EXPECT_EQ(core::BeginsWithNumber(c.item), c.isNumber);
  }
}

struct FailureCase {
  const char* name;
  bool write;
  std::string text;
  const char* message;
};

TEST_F(DescriptionsTest, MissingOrShortFilesEndWithTheReport) {
  // The name ends in a blank and another stands before 'at address', which is why the expected
  // messages hold two.
  platform::SetModuleName("KVQ-ACE ");
  const FailureCase cases[] = {
      {"missing file", false, "", "File not found in module KVQ-ACE  at address "},
      {"no END", true, "1,a\r\n", "Input past end of file in module KVQ-ACE  at address "},
      {"number without text", true, "1,a\r\n2\r\n", "Input past end of file in module "},
      {"empty file", true, "", "Input past end of file in module "},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file of the case before, if there is one; remove returns false for a missing file
    // and does not throw.
    std::filesystem::remove("KVQ_ACE.DAT");
    if (c.write) WriteFile("KVQ_ACE.DAT", c.text);
    testing::internal::CaptureStdout();
    const auto outcome = platform::script::RunScripted([] { core::ReadDescriptions(Ace()); });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(platform::LastReportLine().rfind(c.message, 0), 0u) << platform::LastReportLine();
    EXPECT_EQ(out, "\n" + platform::LastReportLine() + "\n");
  }
}

TEST_F(DescriptionsTest, TheFileIsFoundWhateverItsCase) {
  WriteFile("kvq_ros.dat", "1,Name\r\nEND\r\n");
  core::OffsetDescriptions d;
  platform::script::RunScripted([&] { d = core::ReadDescriptions(Roster()); });
  // The outcome is not tested above, so the size check comes first: d stays empty if nothing was
  // read.
  ASSERT_EQ(d.size(), 125u);
  EXPECT_EQ(d[0], "Name");
}

}  // namespace
