// The inspector's lines below the screen: the value formats, and what the lines show as the
// command loop moves, loads and edits.
#include "core/inspector.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "platform/devices/lines_below.h"
#include "platform/files/file_facts.h"

namespace {

using namespace testing_support;
using namespace editor_fixture;

// A glyph in quotes, NUL included.
std::string Quoted(char glyph) {
  return std::string("'") + glyph + "'";
}

TEST(InspectorFormatTest, ByteAndWordValues) {
  const struct {
    std::uint8_t value;
    const char* numbers;
  } bytes[] = {
      {0x00, "u8   0  s8   +0  bin 00000000  "}, {0x7F, "u8 127  s8 +127  bin 01111111  "},
      {0x80, "u8 128  s8 -128  bin 10000000  "}, {0xFF, "u8 255  s8   -1  bin 11111111  "},
      {0x41, "u8  65  s8  +65  bin 01000001  "}, {0x0A, "u8  10  s8  +10  bin 00001010  "},
  };
  for (const auto& c : bytes) {
    SCOPED_TRACE(static_cast<int>(c.value));
    EXPECT_EQ(core::ByteText(c.value), c.numbers + Quoted(static_cast<char>(c.value)));
  }
  using core::WordMark;
  const struct {
    std::uint8_t low;
    std::optional<std::uint8_t> high;
    WordMark mark;
    const char* text;
  } words[] = {
      {0x00, 0x00, WordMark::kNone, "le16 0000h     0     +0"},
      {0x7F, 0x00, WordMark::kNone, "le16 007Fh   127   +127"},
      {0x80, 0x00, WordMark::kNone, "le16 0080h   128   +128"},
      {0xFF, 0x00, WordMark::kNone, "le16 00FFh   255   +255"},
      {0x00, 0x80, WordMark::kNone, "le16 8000h 32768 -32768"},
      {0xFF, 0x7F, WordMark::kNone, "le16 7FFFh 32767 +32767"},
      {0xFF, 0xFF, WordMark::kNone, "le16 FFFFh 65535     -1"},
      {0x42, std::nullopt, WordMark::kNone, "le16 --"},
      {0x00, 0x80, WordMark::kNextRecord, "le16 8000h 32768 -32768 (hi: next record)"},
      {0x00, 0x80, WordMark::kPastTheFile, "le16 8000h 32768 -32768 (hi: past the file)"},
  };
  for (const auto& c : words) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::WordText(c.low, c.high, c.mark), c.text);
  }
  // The widest values with the longer mark still fit 80 columns.
  EXPECT_LE((core::ByteText(0x80) + "  " + core::WordText(0, 0x80, WordMark::kPastTheFile)).size(),
            80u);
}

TEST(InspectorFormatTest, FilePlaceAndSelection) {
  using platform::FileFacts;
  const struct {
    FileFacts facts;
    const char* line;
  } files[] = {
      {{"ACE.DAT", true, true, 2676, true, true}, "ACE.DAT  2676 bytes = 0x0A74"},
      {{"ACE.DAT", true, true, 2676, false, true}, "ACE.DAT  2676 bytes = 0x0A74  read-only"},
      {{"ACE.DAT", true, true, 2676, false, false}, "ACE.DAT  2676 bytes = 0x0A74  cannot be read"},
      {{"Roster.dat", true, true, 0, true, true}, "Roster.dat  0 bytes = 0x0000"},
      {{"ACE.DAT", true, false, 0, false}, "ACE.DAT  not a regular file"},
      {{"ACE.DAT", false, false, 0, false, false, true},
       "ACE.DAT  not found: a load or an edit creates it empty"},
      {{"ACE.DAT", false, false, 0, false, false, false},
       "ACE.DAT  not found, and it cannot be created here"},
  };
  for (const auto& c : files) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(core::FileLine(c.facts), c.line);
  }
  EXPECT_EQ(core::PlaceText(0x0516, 1, true), "at 0x0517 1303 = 0x0516 + offset 001");
  EXPECT_EQ(core::PlaceText(0, 0, true), "at 0x0000 0 = 0x0000 + offset 000");
  EXPECT_EQ(core::PlaceText(0x1FFF0, 123, false), "at 0x2006B = 0x1FFF0 + offset 123");
  // The longest file line drops the decimal place rather than run past 80 columns.
  const FileFacts unreadable{"ROSTER.DAT", true, true, 1234567, false, false};
  EXPECT_EQ(
      core::FileAndPlaceLine(unreadable, 0x0080, 17),
      "ROSTER.DAT  1234567 bytes = 0x12D687  cannot be read  at 0x0091 = 0x0080 + offset 017");
  EXPECT_EQ(core::FileAndPlaceLine(FileFacts{"ACE.DAT", true, true, 2676, false, true}, 0x0516, 1),
            "ACE.DAT  2676 bytes = 0x0A74  read-only  at 0x0517 1303 = 0x0516 + offset 001");

  const FileFacts file{"ROSTER.DAT", true, true, 300, true, true};
  EXPECT_EQ(core::SelectionLine(1, 4, 124, file), "record 1  base 0x0004 4  to 0x007F 127");
  EXPECT_EQ(core::SelectionLine(2, 128, 124, file), "record 2  base 0x0080 128  to 0x00FB 251");
  EXPECT_EQ(core::SelectionLine(3, 252, 124, file),
            "record 3  base 0x00FC 252  to 0x0177 375  the file ends inside it");
  EXPECT_EQ(core::SelectionLine(4, 300, 124, file),
            "record 4  base 0x012C 300  to 0x01A7 423  past the file's end: reads as 0");
  EXPECT_LE(core::SelectionLine(15, 0x7FF0, 124, file).size(), 80u);
  EXPECT_EQ(core::SelectionLine(4, 300, 124, FileFacts{"ROSTER.DAT"}),
            "record 4  base 0x012C 300  to 0x01A7 423");
}

class InspectorTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    platform::script::ScriptSetRowsBelow(5);
  }
  static std::string Line(int i) { return platform::LineBelowScreen(i); }
  // Captures both lines when the program waits for the next key.
  static void Capture(std::string (&lines)[2]) {
    platform::script::ScriptAction([&lines] { lines[0] = Line(0), lines[1] = Line(1); });
  }
};

TEST_F(InspectorTest, ShowsTheFileAndTheCursorByteAfterLoadAndMoves) {
  SetUpEditor(false);  // ace values: record 1 at 200, RecordLength 93, the rest of the file 0xEE
  std::string loaded[2];
  Capture(loaded);
  // Another program changes bytes 292 (offset 92 of the record) and 293 (behind the record): the
  // grid keeps showing the loaded 87, the byte behind the record comes from the file.
  platform::script::ScriptAction([] {
    Bytes bytes = ReadBytes("ACE.DAT");
    bytes[292] = 0x00;
    bytes[293] = 0x12;
    WriteBytes("ACE.DAT", bytes);
  });
  Keys("{Left}");  // 1 -> 92, the last offset
  std::string last[2];
  Capture(last);
  Keys("{Right}");  // 92 -> 1
  ASSERT_TRUE(RunLoop().exhausted);

  EXPECT_EQ(loaded[0], "ACE.DAT  800 bytes = 0x0320  at 0x00C9 201 = 0x00C8 + offset 001");
  EXPECT_EQ(loaded[1],
            "u8  10  s8  +10  bin 00001010  " + Quoted('\n') + "  le16 110Ah  4362  +4362");
  // At the last offset the 16-bit value takes the next record's first byte, and says so.
  EXPECT_EQ(last[0], "ACE.DAT  800 bytes = 0x0320  at 0x0124 292 = 0x00C8 + offset 092");
  EXPECT_EQ(last[1], "u8 135  s8 -121  bin 10000111  " + Quoted('\x87') +
                         "  le16 1287h  4743  +4743 (hi: next record)");
  EXPECT_EQ(Line(1), loaded[1]);
  EXPECT_LE(last[1].size(), 80u);
}

TEST_F(InspectorTest, FollowsAnEditAndItsGrowingFile) {
  SetUpEditor(false);
  // Record 1 runs from 200 to 292; the file ends at 260, so offsets from 60 on show 00.
  Bytes bytes = ReadBytes("ACE.DAT");
  bytes.resize(260);
  WriteBytes("ACE.DAT", bytes);
  Keys("222");          // 1 -> 17 -> 33 -> 49
  Keys("66666666666");  // 49 -> 60
  std::string before[2];
  Capture(before);
  Keys("\r41\r");  // writes 41 at 260; value entry goes on at 61
  std::string after[2];
  Capture(after);
  Keys("{Left}");  // back to 60 in value entry
  std::string back[2];
  Capture(back);
  Keys("\x1b");
  ASSERT_TRUE(RunLoop().exhausted);

  EXPECT_EQ(before[0], "ACE.DAT  260 bytes = 0x0104  at 0x0104 260 = 0x00C8 + offset 060");
  EXPECT_EQ(before[1], "u8   0  s8   +0  bin 00000000  " + Quoted('\0') +
                           "  le16 0000h     0     +0 (hi: past the file)");
  EXPECT_EQ(after[0], "ACE.DAT  261 bytes = 0x0105  at 0x0105 261 = 0x00C8 + offset 061");
  EXPECT_EQ(back[1],
            "u8  65  s8  +65  bin 01000001  'A'  le16 0041h    65    +65 (hi: past the file)");
  EXPECT_EQ(Cell(60), "41");
}

TEST_F(InspectorTest, AltQTakesTheLinesAway) {
  SetUpEditor(true);
  std::string shown[2];
  Capture(shown);
  Keys("{AltQ}");
  EXPECT_FALSE(RunLoop().exhausted);
  EXPECT_EQ(shown[0].substr(0, 32), "ROSTER.DAT  800 bytes = 0x0320  ");
  EXPECT_EQ(Line(0), "");
  EXPECT_EQ(Line(1), "");
}

}  // namespace
