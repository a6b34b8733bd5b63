// The ace editor's start-up screen, checked cell by cell against a reference drawn by hand.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ace/table.h"
#include "ace_fixture.h"
#include "platform/files/file_seam.h"
#include "platform/files/text_items.h"
#include "platform/run/report.h"

namespace ace_test {
namespace {

using testing_support::ColorsAre;
using testing_support::ScreenText;

// An 80-column row of blanks with texts placed at their columns.
std::string RowOf(const std::vector<std::pair<int, std::string>>& parts) {
  // Each part overwrites as many characters as it is long, so the row stays 80 wide while every
  // part ends by column 80. Columns count from 1, string positions from 0. Where parts overlap,
  // the later one wins.
  std::string row(80, ' ');
  for (const auto& [column, text] : parts) row.replace(column - 1, text.size(), text);
  return row;
}

std::string Times(int n, char c) {
  return std::string(n, c);
}

const std::string kV = "\xB3";

std::array<std::string, 25> ReferenceScreen() {
  const char* left[13] = {"Pilot B1", "Pilot B2", "Pilot B3", "Pilot B4", "Pilot B5",
                          "Pilot C",  "Pilot D1", "Pilot D2", "Pilot F",  "Pilot G1",
                          "Pilot G2", "Pilot H",  "Pilot I"};
  const char* right[12] = {"Pilot L1", "Pilot L2", "Pilot M1", "Pilot M2", "Pilot M3", "Pilot N",
                           "Pilot R1", "Pilot R2", "Pilot R3", "Pilot S",  "Pilot U",  "Pilot V"};
  const char* legends[10] = {
      " 00 No.3 Sqd  01 No.11 Sqd  02 No.40 Sqd  03 No.60 Sqd ",
      " 04 No.85Sqd  05 No.39 HD   06 No.61 HD   07 No.143 HD ",
      " 08 No.3RNAS  09 No.8 RNAS  0A Escad 23   0B Escad 38  ",
      " 0C 27thAero  0D Fl.Abt.62  0E KEK 2      0F KEK Habsh ",
      " 10 3rdFokkr  11 Jasta 5    12 Jasta 9    13 Jasta 14  ",
      " 14 Jasta 15  15 Jasta 24   16 Jasta 27   17 Jasta 37  ",
      " 18 No.24Sqd  19 No.56 Sqd  1A No.74 Sqd  1B No.10RNAS ",
      " 1C Storks    1D 94th Aero  1E Fl.Ab.203  1F Jasta 2    20 Jasta 11  21 JG1",
      " 00-Mor 01-DH2 02-N17 03-Pup 04-STr 05-SP7 06-Se5 07-Cam 08-SP13 09-Sni 0A-N11",
      " 0B-N28 12-Ein 13-Al2 14-Al3 15-DrI 16-Pfa 17-Al5 18-FD7 19-FkD8 1A-Hal 1B-SSD3"};

  std::array<std::string, 25> screen;
  screen[0] = RowOf({{1, " Use arrow keys to select ace and press enter to load. "}, {56, kV}});
  // The line fills all 80 columns first and the joint then replaces column 56; in the other order
  // the line would cover the joint.
  screen[1] = RowOf({{1, Times(80, '\xCD')}, {56, "\xD8"}});
  // Pilots fill rows 3 to 15 on the left and 3 to 14 on the right, so row 15 takes left[12] and
  // has no right-hand entry. Legends begin at row 10 with legends[0] and end at row 19 with
  // legends[9].
  for (int row = 3; row <= 19; ++row) {
    std::vector<std::pair<int, std::string>> parts;
    if (row >= 10) parts.push_back({1, legends[row - 10]});
    if (row == 9) parts.push_back({1, Times(55, '\xC4')});
    if (row <= 16) parts.push_back({56, row == 9 ? "\xB4" : row == 16 ? "\xC0" : kV});
    if (row == 16) parts.push_back({57, Times(23, '\xC4')});
    if (row <= 15) parts.push_back({58, left[row - 3]});
    if (row <= 14) parts.push_back({68, right[row - 3]});
    screen[row - 1] = RowOf(parts);
  }
  // The first pilot is marked.
  screen[2].replace(56, 10, "<Pilot B1>");
  screen[19] = Times(80, '\xC4');
  screen[20] = RowOf({{1, "Offset: 001 - Opening byte"}});
  screen[21] = RowOf({});
  screen[22] = RowOf({{1, "ARROWS - move cursor      ENTER - change bit      L - load ace "},
                      {64, "    ALT-Q - exit"}});
  screen[23] = Times(80, '\xCD');
  screen[24] =
      RowOf({{3, "Byte editors for ACE.DAT and ROSTER.DAT  -  every change is written at once."}});
  return screen;
}

TEST_F(AceTest, StartScreenMatchesReference) {
  const platform::script::RunOutcome outcome = Run();
  ASSERT_TRUE(outcome.exhausted);

  const std::array<std::string, 25> reference = ReferenceScreen();
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(ScreenText(row), reference[row - 1]);
  }

  struct Colors {
    int row, first, last, fg, bg;
  };
  const Colors places[] = {
      {1, 1, 55, 14, 1},  // picker instruction
      {1, 56, 56, 9, 1},  // frame
      {1, 57, 80, 0, 1},  // cleared, black on blue
      {2, 1, 80, 9, 1},    {9, 1, 56, 9, 1},
      {16, 56, 79, 9, 1},  {20, 1, 80, 9, 1},
      {3, 57, 66, 14, 1},  // marked first pilot
      {4, 58, 65, 3, 1},   {15, 58, 64, 3, 1},
      {3, 68, 75, 3, 1},   {14, 68, 74, 3, 1},
      {10, 1, 55, 2, 1},   {15, 1, 55, 2, 1},
      {16, 1, 55, 10, 1},  {17, 1, 75, 10, 1},
      {17, 76, 80, 0, 1},  {18, 1, 78, 3, 1},
      {19, 1, 79, 3, 1},   {21, 1, 80, 9, 1},  // offset line drawn by the picker
      {22, 1, 80, 0, 1},   {23, 1, 63, 9, 1},  // help line stays in the frame color while picking
      {23, 64, 79, 15, 1}, {24, 1, 80, 9, 1},
      {25, 1, 2, 7, 0},  // row 25 outside the footer keeps its cells from program start
      {25, 3, 78, 11, 1},  {25, 79, 80, 7, 0},
  };
  for (const Colors& place : places) {
    SCOPED_TRACE("row " + std::to_string(place.row) + " columns " + std::to_string(place.first) +
                 "-" + std::to_string(place.last));
    EXPECT_TRUE(ColorsAre(place.row, place.first, place.last, place.fg, place.bg));
  }
  for (int row = 3; row <= 16; ++row) EXPECT_TRUE(ColorsAre(row, 56, 56, 9, 1)) << row;
}

// What the picker and the grid rely on, checked over the table instead of a copy of it: each row
// names one record of the file, once; a row's letter is the one in its label; the rows of a letter
// are neighbours in list order, numbered 1, 2, ... when there are several; labels fit their column.
TEST(AceTableTest, RowsCoverEveryRecordOnceAndGroupByLetter) {
  std::array<int, ace::kPilotCount> listed{};
  std::string previousLabel;
  for (int i = 1; i <= ace::kPilotCount; ++i) {
    SCOPED_TRACE(i);
    const ace::AceRow& row = ace::AceTable[i - 1];
    EXPECT_EQ(ace::RecordBaseOf(i), row.RecordBase);
    // These three checks stop the test at once, because the division below gives a record index
    // only for a base that is a multiple of the record length, is not negative and keeps the whole
    // record in front of the name area.
    ASSERT_EQ(row.RecordBase % ace::kRecordLength, 0);
    ASSERT_GE(row.RecordBase, 0);
    ASSERT_LE(row.RecordBase + ace::kRecordLength, ace::kNameAreaStart);
    ++listed.at(static_cast<std::size_t>(row.RecordBase / ace::kRecordLength));

    const std::string label = row.Label;
    // Left labels start at column 58 and right ones at 68, so 8 characters leave a gap of two
    // columns and 12 end at column 79.
    EXPECT_LE(label.size(), i <= ace::kLeftColumnRows ? 8U : 12U);
    EXPECT_GE(row.Letter, 'A');
    EXPECT_LE(row.Letter, 'Z');
    EXPECT_EQ(label.substr(0, 7), std::string("Pilot ") + row.Letter);
    // The comparison is strict, so it also rules out duplicate labels. It goes character by
    // character and therefore suits one-digit numbers only: "Pilot B10" would sort before "Pilot
    // B2".
    EXPECT_LT(previousLabel, label);  // list order is label order
    previousLabel = label;

    // Row i is AceTable[i - 1], so its neighbours are at i - 2 and i. The range tests come first
    // to keep the first and last rows from reading outside the table.
    const bool groupBefore = i > 1 && ace::AceTable[i - 2].Letter == row.Letter;
    const bool groupAfter = i < ace::kPilotCount && ace::AceTable[i].Letter == row.Letter;
    const std::string number = label.substr(7);
    if (!groupBefore && !groupAfter) {
      EXPECT_EQ(number, "");
    } else if (!groupBefore) {
      EXPECT_EQ(number, "1");
    } else {
      // Within a group each number is one above its neighbour's; stoi throws if the label before
      // has no number.
      const std::string before = std::string(ace::AceTable[i - 2].Label).substr(7);
      EXPECT_EQ(number, std::to_string(std::stoi(before) + 1));
    }
  }
  for (int count : listed) EXPECT_EQ(count, 1);
}

TEST(AceProfileTest, HoldsTheAceEditorsValues) {
  ace::PickerState picker;
  // The profile keeps the address of picker as its context, so picker has to live as long as the
  // profile is used.
  const core::EditorProfile profile = ace::AceProfile(picker);
  EXPECT_EQ(profile.RecordLength, 93);
  EXPECT_EQ(profile.FirstOffset, 1);
  EXPECT_EQ(profile.SkipOffset, core::kNoSkipOffset);
  // 93 bytes at 16 to a row fill five rows and leave 13 for a sixth.
  EXPECT_EQ(ace::kGridRows, 6);
  EXPECT_STREQ(profile.DescriptionFileName, "KVQ_ACE.DAT");
  EXPECT_EQ(profile.DescriptionFirstNumber, 0);
  EXPECT_EQ(profile.DescriptionLimit, 94);
  EXPECT_EQ(profile.DescriptionCount, 94);
  EXPECT_STREQ(profile.WriteFileName, "ACE.DAT");
  EXPECT_EQ(profile.NameEchoLimit, 20);
  EXPECT_EQ(profile.Context, &picker);
  // List order is not file order: 0x0516 is 1302, or 14 times 93, so the first pilot listed is
  // record 14 counted from 0, while entry 25 at 186 is record 2.
  EXPECT_EQ(profile.RecordBaseOf(profile.Context, 1), 0x0516);
  EXPECT_EQ(profile.RecordBaseOf(profile.Context, 25), 0x00BA);
}

TEST_F(AceTest, MissingDescriptionFileEndsWithReportBeforeDrawing) {
  std::filesystem::remove("KVQ_ACE.DAT");
  const platform::script::RunOutcome outcome = Run();
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(platform::LastReportLine().rfind("File not found in module KVQ-ACE  at address ", 0),
            0u)
      << platform::LastReportLine();
  EXPECT_FALSE(platform::Console().textMode);
  EXPECT_FALSE(testing_support::Exists("ACE.DAT"));
}

// A description file past the limit (here of zeros, sparse) is refused at its open, before a
// byte of it is read and before the screen is set up; stderr names its size and the limit.
TEST_F(AceTest, ADescriptionFilePast64MiBIsRefusedUnreadBeforeDrawing) {
  std::filesystem::resize_file("KVQ_ACE.DAT", platform::kTextFileLimit + 1);
  static int reads = 0;
  reads = 0;
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.read = [](int fd, void* buffer, unsigned long count) -> long {
    ++reads;
    return platform::SystemFileCalls().read(fd, buffer, count);
  };
  testing_support::FakeFileCalls::Set(calls);
  const platform::script::RunOutcome outcome = Run();
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(platform::LastReportLine().rfind("Path/File access error in module KVQ-ACE  at ", 0),
            0u)
      << platform::LastReportLine();
  EXPECT_FALSE(platform::Console().textMode);
  EXPECT_FALSE(testing_support::Exists("ACE.DAT"));
  const std::string notes = platform::ExitNotes("kvq-ace", "/game");
  EXPECT_NE(notes.find("\nkvq-ace: KVQ_ACE.DAT: Path/File access error (it holds 67108865 bytes; "
                       "a description file may hold at most 64 MiB, 67108864 bytes) in /game\n"),
            std::string::npos)
      << notes;
}

}  // namespace
}  // namespace ace_test
