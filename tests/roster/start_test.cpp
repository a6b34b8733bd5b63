/*
 * Runs the whole roster editor on scripted keys and checks the screen, the colors and the bytes
 * left in ROSTER.DAT. A test writes its files first, queues keys and mid-run checks in the order
 * they are to happen, and only then calls Run, which plays the queue. When the keys run out the
 * run stops and the console keeps its last state, so checks after Run see the screen as the last
 * key left it. The fixture supplies a description file that single tests replace or remove. One
 * test stands apart and checks the editor profile without running anything.
 */
#include <filesystem>

#include "core/profile.h"
#include "platform/run/report.h"
#include "roster_fixture.h"

namespace {

using namespace roster_fixture;
using testing_support::Bg;
using testing_support::ByteAt;
using testing_support::ColorsAre;
using testing_support::Exists;
using testing_support::Fg;
using testing_support::ReadBytes;
using testing_support::ScreenText;
using testing_support::WriteBytes;
using testing_support::WriteFile;

// Text longer than width is cut, since resize works both ways; expected rows therefore keep their
// length whatever is passed in.
std::string Pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string Repeat(char c, std::size_t count) {
  return std::string(count, c);
}

// The vertical rule of code page 437, which stands in column 56 between the record grid and the
// entry list.
const std::string V = "\xB3";

class StartTest : public RosterTest {};

TEST(RosterProfileTest, HoldsTheRosterEditorsValues) {
  roster::RosterState state;
  // Index 1 is entry 2: the array counts from 0, while the profile's base lookup below takes entry
  // numbers from 1.
  state.RosterEntries[1].RecordBase = 128;
  const core::EditorProfile profile = roster::RosterProfile(state);
  EXPECT_EQ(profile.RecordLength, 124);
  EXPECT_EQ(profile.FirstOffset, 0);
  EXPECT_EQ(profile.SkipOffset, 16);
  EXPECT_EQ(roster::kGridRows, 8);
  EXPECT_STREQ(profile.DescriptionFileName, "KVQ_ROS.DAT");
  EXPECT_EQ(profile.DescriptionFirstNumber, 1);
  EXPECT_EQ(profile.DescriptionLimit, 124);
  EXPECT_EQ(profile.DescriptionCount, 125);
  EXPECT_STREQ(profile.WriteFileName, "roster.DAT");
  EXPECT_EQ(profile.NameEchoLimit, 17);
  // The entry bases come from the state the profile was built with.
  EXPECT_EQ(profile.Context, &state);
  EXPECT_EQ(profile.RecordBaseOf(profile.Context, 2), 128);
}

// The whole screen after start-up and Enter on entry 1, written out from the screen layout.
TEST_F(StartTest, ScreenAfterTheFirstLoadMatchesTheReference) {
  WriteBytes("ROSTER.DAT", RosterFile(3, {"ALPHA", "BRAVO", "CHARLIE"}));
  Keys("\r");
  const platform::script::RunOutcome outcome = Run();
  // The run stopped because the keys ran out, not because the editor quit, so the screen is still
  // the one drawn after Enter.
  ASSERT_TRUE(outcome.exhausted);

  // Each string is one full row of 80 cells in screen codes. The grid rows follow from the
  // fixture: ALPHA is 41 4C 50 48 41, the rest of the 16 name bytes are 00, and from offset 16 on
  // entry 1 holds its own offsets, so the 124th and last cell shows 7B.
  const std::string reference[25] = {
      Pad(" ALPHA", 55) + V + Pad(" Roster Entry 1", 24),
      Repeat('\xCD', 55) + "\xD8" + Repeat('\xCD', 24),
      " 41 4C 50 48   41 00 00 00   00 00 00 00   00 00 00 00 " + V + Pad(" ALPHA", 24),
      " 10 11 12 13   14 15 16 17   18 19 1A 1B   1C 1D 1E 1F " + V + Pad(" BRAVO", 24),
      " 20 21 22 23   24 25 26 27   28 29 2A 2B   2C 2D 2E 2F " + V + Pad(" CHARLIE", 24),
      " 30 31 32 33   34 35 36 37   38 39 3A 3B   3C 3D 3E 3F " + V + Pad("", 24),
      " 40 41 42 43   44 45 46 47   48 49 4A 4B   4C 4D 4E 4F " + V + Pad("", 24),
      " 50 51 52 53   54 55 56 57   58 59 5A 5B   5C 5D 5E 5F " + V + Pad("", 24),
      " 60 61 62 63   64 65 66 67   68 69 6A 6B   6C 6D 6E 6F " + V + Pad("", 24),
      Pad(" 70 71 72 73   74 75 76 77   78 79 7A 7B", 55) + V + Pad("", 24),
      Repeat('\xC4', 55) + "\xC1" + Repeat('\xC4', 24),
      " 00 No.3 Sqdn  01 No.11Sqd  02 No.40 Sqd  03 No.60 Sqd  04 No.85Sqd  05 No.39HD ",
      " 06 No.61 HDS  07 No.143HD  08 No.3 NavS  09 No.8 NavS  0A Escad 23  0B Escad38 ",
      " 0C 27th Aero  18 No.24Sqd  19 No.56 Sqd  1A No.74 Sqd  1B No.10Nav  1C Storks  ",
      " 0D Fl.Abt.62  0E KEK 2     0F KEK Habsh  10 3rd Fokkr  11 Jasta 5   12 Jasta 9 ",
      " 13 Jasta 14   14 Jasta 15  15 Jasta 24   16 Jasta 27   17 Jasta 37  1E F.A.203 ",
      " 1F Jasta 2    20 Jasta 11  21 JG1        00   01   02   03   04   05   06   07 ",
      " 00-Mor 01-DH2 02-N17 03-Pup 04-STr 05-SP7 06-Se5 07-Cam 08-SP13 09-Sni 1C-N11  ",
      " 1D-N28 10-Ein 11-Al2 12-Al3 13-DrI 14-Pfa 15-Al5 16-FD7 1E-FkD8 1F-Hal 20-SSD3 ",
      Repeat('\xC4', 80),
      Pad("Offset: 000 - Name field", 80),
      Pad("", 80),
      "ARROWS - move cursor      ENTER - change bit      L - load ace     ALT-Q - exit ",
      Repeat('\xCD', 80),
      "  Byte editors for ACE.DAT and ROSTER.DAT  -  every change is written at once.  ",
  };
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(ScreenText(row), reference[row - 1]) << "row " << row;
  }

  // Spans are inclusive, 1-based columns. Cells between spans, such as column 57 of row 1, have no
  // foreground check here; the loop further down still covers their background.
  const struct {
    int row, first, last, fg, bg;
  } colors[] = {
      {1, 2, 6, 14, 1},    {1, 56, 56, 9, 1},   {1, 58, 71, 15, 1},  {2, 1, 80, 9, 1},
      {3, 1, 4, 1, 7},     {3, 5, 55, 7, 1},    {4, 1, 55, 7, 1},    {9, 1, 55, 7, 1},
      {10, 1, 40, 7, 1},   {3, 56, 56, 9, 1},   {10, 56, 56, 9, 1},  {3, 58, 62, 3, 1},
      {4, 58, 62, 3, 1},   {5, 58, 64, 3, 1},   {11, 1, 80, 9, 1},   {12, 1, 79, 2, 1},
      {13, 1, 79, 2, 1},   {14, 1, 15, 2, 1},   {14, 16, 78, 10, 1}, {15, 1, 79, 2, 1},
      {16, 1, 69, 2, 1},   {16, 70, 79, 10, 1}, {17, 1, 42, 10, 1},  {17, 43, 47, 11, 1},
      {17, 48, 52, 12, 1}, {17, 53, 57, 14, 1}, {17, 58, 62, 10, 1}, {17, 63, 67, 6, 1},
      {17, 68, 72, 0, 1},  {17, 73, 77, 8, 1},  {17, 78, 79, 15, 1}, {18, 1, 78, 3, 1},
      {19, 1, 79, 3, 1},   {20, 1, 80, 9, 1},   {21, 1, 8, 15, 1},   {21, 9, 80, 14, 1},
      {23, 1, 79, 15, 1},  {24, 1, 80, 9, 1},   {25, 3, 78, 11, 1},  {25, 1, 2, 7, 0},
      {25, 79, 80, 7, 0},
  };
  for (const auto& c : colors) {
    EXPECT_TRUE(ColorsAre(c.row, c.first, c.last, c.fg, c.bg))
        << "row " << c.row << " columns " << c.first << "-" << c.last;
  }
  // Everything but the cursor cell stands on blue.
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The highlighted cell of offset 0 is four columns wide and blue on light grey, as the first
      // span for row 3 says.
      if (row == 3 && column <= 4) continue;
      ASSERT_EQ(Bg(row, column), 1) << row << "," << column;
    }
  }
}

TEST_F(StartTest, BeforeTheFirstKeyThePickerIsOpenOnEntryOne) {
  WriteBytes("ROSTER.DAT", RosterFile(2, {"ALPHA", "BRAVO"}));
  // With no keys queued the run ends at the first wait for one, which leaves the picker as
  // start-up drew it.
  Run();
  EXPECT_EQ(ScreenText(1, 1, 56), std::string(core::PickerInstruction) + V);
  EXPECT_TRUE(ColorsAre(1, 1, 55, 14, 1));
  EXPECT_EQ(ScreenText(1, 57, 80), Pad("", 24));  // no title before the first load
  // The brackets hug the name instead of standing at the ends of the 16-wide field: "<" is in the
  // marker column 57 and ">" directly after the last letter.
  EXPECT_EQ(ScreenText(3, 57, 74), "<ALPHA>           ");
  EXPECT_TRUE(ColorsAre(3, 57, 74, 14, 1));
  EXPECT_EQ(ScreenText(4, 57, 63), " BRAVO ");
  EXPECT_EQ(ScreenText(21), Pad("Offset: 000 - Name field", 80));
  EXPECT_TRUE(ColorsAre(21, 1, 80, 9, 1));
  EXPECT_TRUE(ColorsAre(23, 1, 63, 9, 1));
  EXPECT_TRUE(ColorsAre(23, 64, 79, 15, 1));
  EXPECT_EQ(ScreenText(3, 1, 55), Pad("", 55));
}

TEST_F(StartTest, NameBytesShareTheDescriptionOfOffsetZero) {
  const struct {
    const char* name;
    const char* file;
    const char* offset15;
  } cases[] = {
      {"text for offset 0", "1,Name field\r\n2,Two\r\n16,Sixteen\r\n17,Skipped\r\nEND\r\n",
       "Name field"},
      {"no text for offset 0", "2,Two\r\n16,Sixteen\r\n17,Skipped\r\nEND\r\n", "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    WriteFile("KVQ_ROS.DAT", c.file);
    WriteBytes("ROSTER.DAT", RosterFile(1, {"ALPHA"}));
    Keys("\r");
    Keys("{Right}");
    // Queued between keys, this check runs inside Run once the keys before it are handled. It
    // captures by reference, so Run has to be called before the loop variable goes out of scope.
    platform::script::ScriptAction(
        [&] { EXPECT_EQ(ScreenText(21), Pad(std::string("Offset: 001 - ") + c.offset15, 80)); });
    Keys("{Right*14}");
    platform::script::ScriptAction(
        [&] { EXPECT_EQ(ScreenText(21), Pad(std::string("Offset: 015 - ") + c.offset15, 80)); });
    Keys("{Right}");
    Run();
    EXPECT_EQ(ScreenText(21), Pad("Offset: 016 - Skipped", 80));
  }
}

TEST_F(StartTest, EnterOnTheSkippedByteMovesOnWithoutAPrompt) {
  WriteBytes("ROSTER.DAT", RosterFile(1, {"ALPHA"}));
  Keys("\r");
  Keys("{Down}");  // offset 16
  Keys("\r");
  Run();
  // Down went one grid row of 16 cells, from offset 0 to 16, and Enter there acted as a step to
  // 17; the unchanged help line below shows that no value prompt opened.
  EXPECT_TRUE(Highlighted(17));
  EXPECT_FALSE(Highlighted(16));
  EXPECT_EQ(ScreenText(21, 1, 21), "Offset: 017 - Byte 17");
  EXPECT_EQ(ScreenText(23, 1, 63), core::HelpLine);
}

TEST_F(StartTest, ValueEntryEndsWhenAMoveLandsOnTheSkippedByte) {
  const testing_support::Bytes data = RosterFile(1, {"ALPHA"});
  WriteBytes("ROSTER.DAT", data);
  Keys("\r");
  Keys("{Right*15}");  // offset 15
  Keys("\r");          // value entry
  Keys("\t");          // to 16: value entry ends there
  platform::script::ScriptAction([] {
    EXPECT_TRUE(Highlighted(16));
    EXPECT_EQ(ScreenText(23), std::string(core::HelpLine) + "    ALT-Q - exit ");
  });
  Keys("6");  // a cursor move in command mode, not a digit for a prompt
  Run();
  EXPECT_TRUE(Highlighted(17));
  EXPECT_EQ(ScreenText(23, 1, 63), core::HelpLine);
  // Neither Tab nor the 6 may write: a 6 taken as a digit would have been the start of a new
  // value.
  EXPECT_EQ(ReadBytes("ROSTER.DAT"), data);
}

TEST_F(StartTest, AnEditChangesExactlyOneByteOfTheFile) {
  testing_support::Bytes data = RosterFile(3, {"ALPHA", "BRAVO", "CHARLIE"});
  WriteBytes("ROSTER.DAT", data);
  Keys("{Down}");  // entry 2
  Keys("\r");
  Keys("{Down}");  // offset 16
  Keys("{Right*4}");
  // Enter opens the prompt, lower-case hex digits are accepted, and the second Enter saves and
  // steps on to offset 21. The old value is 20 + 32 = 52, or 34 in hex, because the fixture shifts
  // the bytes of entry 2 by 32.
  Keys("\r3f\r");
  platform::script::ScriptAction([] {
    EXPECT_EQ(ScreenText(22, 1, 32), "Offset 020 changed from 34 to 3F");
    EXPECT_TRUE(Highlighted(21));
  });
  Keys("\x1b");
  Keys("{AltQ}");
  const platform::script::RunOutcome outcome = Run();
  // Here the editor ends by itself on Alt-Q, so the script is not exhausted and the exit status is
  // 0.
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 0);
  // The expected file gets the same edit by hand, at 128 + 20 = 148; comparing all bytes then also
  // catches a stray write to the header or another entry.
  ByteAt(data, Base(2) + 20) = 0x3F;
  EXPECT_EQ(ReadBytes("ROSTER.DAT"), data);
  // The write reached the one roster file under its other spelling.
  EXPECT_FALSE(Exists("roster.DAT"));
}

TEST_F(StartTest, MissingRosterIsCreatedAndListsAnEmptyEntryOne) {
  Keys("{Down}");  // entry 1 is the only one listed: the selection stays
  Run();
  EXPECT_TRUE(Exists("ROSTER.DAT"));
  EXPECT_EQ(ReadBytes("ROSTER.DAT").size(), 0u);
  EXPECT_EQ(ScreenText(3, 57, 74), "<>" + Pad("", 16));
  EXPECT_EQ(ScreenText(4, 57, 80), Pad("", 24));

  // The second run starts from the empty ROSTER.DAT that the first one created, so it covers
  // loading an entry from a file of zero bytes: each cell checked below reads 00.
  platform::script::ScriptReset();
  Keys("\r");
  Run();
  EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 1");
  EXPECT_EQ(ScreenText(3, 2, 12), "00 00 00 00");
  EXPECT_EQ(ScreenText(10, 38, 41), " 00 ");  // offset 123
}

TEST_F(StartTest, MissingDescriptionFileEndsWithTheReport) {
  // SetUp has already written this file, so it must be removed to get the missing case.
  std::filesystem::remove("KVQ_ROS.DAT");
  WriteBytes("ROSTER.DAT", RosterFile(1, {"ALPHA"}));
  const platform::script::RunOutcome outcome = Run();
  EXPECT_EQ(outcome.status, 1);
  // Only the text up to the address is compared, so the test does not depend on the address
  // itself.
  EXPECT_NE(platform::LastReportLine().find("File not found in module TZROSTER at address "),
            std::string::npos)
      << platform::LastReportLine();
  // Holds only while the descriptions are read before the console enters text mode.
  EXPECT_FALSE(platform::Console().textMode);  // nothing was drawn
}

// Two entries of 16-character names: one column holding the names whole, and down wraps from
// entry 2 back to entry 1.
TEST_F(StartTest, TwoEntriesFillOneColumnAndDownWrapsWithinThem) {
  WriteBytes("ROSTER.DAT", RosterFile(2, LongNames(2)));
  Keys("{Down*2}");
  Keys("\r");
  Run();
  // The brackets of the picker are gone after the load, so a blank stands in column 57 before each
  // name.
  EXPECT_EQ(ScreenText(3, 57, 80), Pad(" ENTRY-01-ABCDEFG", 24));
  EXPECT_EQ(ScreenText(4, 57, 80), Pad(" ENTRY-02-ABCDEFG", 24));
  EXPECT_EQ(ScreenText(5, 57, 80), Pad("", 24));
  // Down went from 1 to 2 and back to 1. A wrap over all 15 slots would have left the selection
  // elsewhere.
  EXPECT_EQ(ScreenText(1, 58, 71), "Roster Entry 1");
  EXPECT_EQ(ScreenText(1, 2, 17), "ENTRY-01-ABCDEFG");
}

}  // namespace
