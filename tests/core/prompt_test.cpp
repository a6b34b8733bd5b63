/*
 * Drives value entry, where a byte of the record is typed as two hex digits, and checks what
 * reaches the file and the screen. Tests that go through RunLoop show the prompt, the cursor and
 * the loop working together; others call ValuePrompt directly on a LoopState of their own, which
 * shows the prompt's result before the loop acts on it. Writes are judged by comparing the whole
 * data file with the original, so a stray byte would show too. Refused writes come from swapped
 * file calls, which have to be restored after the run.
 */
#include "core/prompt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "core/byte_text.h"
#include "core/colors.h"
#include "editor_fixture.h"
#include "platform/devices/speaker.h"
#include "platform/files/file_seam.h"
#include "platform/run/report.h"

namespace {

using namespace testing_support;
using namespace editor_fixture;
using platform::kCharBackspace;
using platform::kCharEnter;
using platform::kCharEsc;
using platform::kKeyAltQ;
using platform::kKeyDown;
using platform::kKeyF1;
using platform::kKeyLeft;
using platform::kKeyRight;
using platform::kKeyShiftTab;
using platform::kKeyUp;

class PromptTest : public EditorTest {
 protected:
  // Moves the cursor right n times from the first offset, then presses Enter.
  void EnterAt(int n) {
    // The first offset is 1 in the ace editor and 0 in the roster editor, so EnterAt(4) opens the
    // prompt on 5 in the first, and EnterAt(2) opens it on 2 in the second.
    for (int i = 0; i < n; ++i) Keys("{Right}");
    Keys("\r");
  }
  int Tones() const { return static_cast<int>(platform::TonesPlayed().size()); }
};

TEST_F(PromptTest, TwoDigitsAndEnterWriteExactlyOneByte) {
  SetUpEditor(false);
  EnterAt(4);  // offset 5
  Keys("3f\r");
  const auto outcome = RunLoop();
  EXPECT_TRUE(outcome.exhausted);
  EXPECT_EQ(FileNow(), OriginalWith(1, 5, 0x3F));
  const std::string old = core::HexByte(RecordByte(1, 5));
  EXPECT_EQ(ScreenText(22, 1, 32), "Offset 005 changed from " + old + " to 3F");
  EXPECT_EQ(Fg(22, 1), core::LabelColor);
  // "Offset " takes seven columns, so column 8 is the first digit of the offset number, which is
  // drawn in the highlight color.
  EXPECT_EQ(Fg(22, 8), core::HighlightColor);
  EXPECT_EQ(GridCell(5), "3F");
  EXPECT_FALSE(Highlighted(5));
  EXPECT_EQ(state_.CursorOffset, 6);
  EXPECT_TRUE(Highlighted(6));
  // The prompt is open on the next cell, below the value-entry help.
  EXPECT_EQ(ScreenText(23, 1, 21), "Change from " + core::HexByte(RecordByte(1, 6)) + " to .. ");
  // "Change from " takes twelve columns, so the old value starts at column 13.
  EXPECT_EQ(Fg(23, 13), core::HighlightColor);
  // Offsets below 20 are echoed on row 1 as a character.
  EXPECT_EQ(ScreenText(1, 7, 7), "?");
  EXPECT_EQ(Fg(1, 7), core::HighlightColor);
}

// Lies outside 0 to 255, so it cannot be mistaken for a written byte.
constexpr int kNothingWritten = -1;

struct PromptCase {
  const char* name;
  bool roster;
  int offset;
  // The arrows, Tab and Esc drop typed digits, while Enter, Ctrl-A, Ctrl-B and Ctrl-D write them
  // when there are two and they differ from the value shown.
  const char* keys;
  // The prompt's raw answer, not yet a cursor position. Up and down wrap inside the prompt (3 to
  // 83), but left from 0 gives -1, right from 92 gives 93, and up from 16 gives 0, which the ace
  // cursor never takes. Esc gives 1000, a value outside both records, so it cannot collide with a
  // move.
  int next;     // NextOffset
  int written;  // the byte written at offset, or kNothingWritten
  // Refused keys, one beep each. In "\b123G{AltQ}{F1}" they are the Backspace on an empty field,
  // the third digit, G, Alt-Q and F1, which makes 5.
  int beeps;
  const char* field;  // the entry field as last drawn: row 23, columns 19 to 21
};

// In the ace editor (93 bytes) offset 5 holds 26.
const PromptCase kPromptCases[] = {
    {"two digits then Enter", false, 5, "3F\r", 6, 0x3F, 0, "3F "},
    {"lower-case digits are raised", false, 5, "3f\r", 6, 0x3F, 0, "3F "},
    {"one digit then Enter", false, 5, "7\r", 6, kNothingWritten, 0, "7. "},
    {"the value shown typed again", false, 5, "26\r", 6, kNothingWritten, 0, "26 "},
    {"a third digit beeps, Enter writes the first two", false, 5, "123\r", 6, 0x12, 1, "12 "},
    {"Backspace, then two new digits", false, 5, "7\b41\r", 6, 0x41, 0, "41 "},
    {"Backspace after one digit shows two dots again", false, 5, "7\b\x1b", 1000, kNothingWritten,
     0, ".. "},
    {"refused keys beep and change nothing", false, 5, "\b123G{AltQ}{F1}\x1b", 1000,
     kNothingWritten, 5, "12 "},
    {"digits then right", false, 5, "12{Right}", 6, kNothingWritten, 0, "12 "},
    {"digits then left", false, 5, "12{Left}", 4, kNothingWritten, 0, "12 "},
    {"digits then up", false, 5, "12{Up}", 85, kNothingWritten, 0, "12 "},
    {"digits then down", false, 5, "12{Down}", 21, kNothingWritten, 0, "12 "},
    {"digits then Tab", false, 5, "12\t", 6, kNothingWritten, 0, "12 "},
    {"digits then Shift-Tab", false, 5, "12{ShiftTab}", 4, kNothingWritten, 0, "12 "},
    {"digits then Esc", false, 5, "12\x1b", 1000, kNothingWritten, 0, "12 "},
    {"digits then Ctrl-C, which acts like Tab", false, 5, "12\x03", 6, kNothingWritten, 0, "12 "},
    {"Ctrl-A moves down and keeps the digits", false, 5, "A1\x01", 21, 0xA1, 0, "A1 "},
    {"Ctrl-B moves left and keeps the digits", false, 5, "A1\x02", 4, 0xA1, 0, "A1 "},
    {"Ctrl-D moves up and keeps the digits", false, 5, "A1\x04", 85, 0xA1, 0, "A1 "},
    {"up from 3", false, 3, "{Up}", 83, kNothingWritten, 0, ".. "},
    {"up from 14", false, 14, "{Up}", 78, kNothingWritten, 0, ".. "},
    {"up from 16", false, 16, "{Up}", 0, kNothingWritten, 0, ".. "},
    {"down from 85", false, 85, "{Down}", 5, kNothingWritten, 0, ".. "},
    {"down from 80", false, 80, "{Down}", 0, kNothingWritten, 0, ".. "},
    {"down from 60", false, 60, "{Down}", 76, kNothingWritten, 0, ".. "},
    {"left from 0", false, 0, "{Left}", -1, kNothingWritten, 0, ".. "},
    {"right from 92", false, 92, "{Right}", 93, kNothingWritten, 0, ".. "},
    {"Tab from 92", false, 92, "\t", 93, kNothingWritten, 0, ".. "},
    {"Enter from 92", false, 92, "\r", 93, kNothingWritten, 0, ".. "},
    {"Shift-Tab from 5", false, 5, "{ShiftTab}", 4, kNothingWritten, 0, ".. "},
    {"Esc from 7", false, 7, "\x1b", 1000, kNothingWritten, 0, ".. "},
    {"roster: up from 0", true, 0, "{Up}", 112, kNothingWritten, 0, ".. "},
    {"roster: down from 123", true, 123, "{Down}", 11, kNothingWritten, 0, ".. "},
};

TEST_F(PromptTest, KeysNextOffsetWritesAndBeeps) {
  // Each case starts from a new editor and a reset script. The exact file, tone and bell checks
  // below rely on nothing being carried over from the case before.
  for (const PromptCase& c : kPromptCases) {
    SCOPED_TRACE(c.name);
    SetUpEditor(c.roster);
    platform::script::ScriptReset();
    Keys(c.keys);
    const std::string old = core::HexByte(RecordByte(1, c.offset));
    // A state of its own lets a case start on any offset, even ace offset 0, without moving the
    // cursor there first.
    core::LoopState state;
    state.EntryIndex = 1;
    state.CursorOffset = c.offset;
    // The prompt shows this text as the old value, so it has to match the byte in the file.
    state.CellText = old;
    const auto outcome = platform::script::RunScripted([&] {
      LoadRecord(state, 1);
      core::ValuePrompt(profile_, state);
    });
    // The prompt must return by itself; if it waited for one more key, the script would run dry.
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(platform::script::ScriptPressesLeft(), 0);  // the last key ended the prompt
    EXPECT_EQ(state.NextOffset, c.next);
    // One beep plays three tones and rings the bell once.
    EXPECT_EQ(Tones(), 3 * c.beeps);
    EXPECT_EQ(platform::BellsRung(), c.beeps);
    EXPECT_EQ(ScreenText(23, 1, 18), "Change from " + old + " to ");
    EXPECT_EQ(ScreenText(23, 19, 21), c.field);
    // Without a write three things must stay as they were: the file, the cell text and the empty
    // message row.
    if (c.written == kNothingWritten) {
      EXPECT_EQ(FileNow(), original_);
      EXPECT_EQ(state.CellText, old);
      EXPECT_EQ(ScreenText(22, 1, 32), std::string(32, ' '));
    } else {
      const auto value = static_cast<std::uint8_t>(c.written);
      EXPECT_EQ(FileNow(), OriginalWith(1, c.offset, value));
      EXPECT_EQ(state.CellText, core::HexByte(value));
      EXPECT_EQ(ScreenText(22, 1, 32), "Offset " + core::OffsetLabel(c.offset) + " changed from " +
                                           old + " to " + core::HexByte(value));
    }
  }
}

TEST_F(PromptTest, ValueEntryWrapsAtTheLastOffsetAndGoesOn) {
  SetUpEditor(false);
  Keys("{Left}\r55\r66\r");  // at 92
  RunLoop();
  Bytes expected = OriginalWith(1, 92, 0x55);
  // OriginalWith changes a single byte, so the second one is patched in by hand. Right from 92
  // wraps to offset 1, not 0, hence the + 1.
  ByteAt(expected, StandInBase(1) + 1) = 0x66;
  EXPECT_EQ(FileNow(), expected);
  EXPECT_EQ(state_.CursorOffset, 2);
  EXPECT_EQ(GridCell(92), "55");
  EXPECT_EQ(GridCell(1), "66");
}

TEST_F(PromptTest, EscEndsValueEntryAndRestoresRows22And23) {
  SetUpEditor(true);
  EnterAt(2);
  // The Enter saves AB at offset 2 and reopens the prompt on 3; the Esc then closes it, so the
  // cursor stays on 3 with nothing written there.
  Keys("ab\r\x1b");
  RunLoop();
  EXPECT_EQ(FileNow(), OriginalWith(1, 2, 0xAB));
  EXPECT_EQ(state_.CursorOffset, 3);
  EXPECT_TRUE(Highlighted(3));
  EXPECT_EQ(ScreenText(22), std::string(80, ' '));
  EXPECT_EQ(ScreenText(23), std::string(core::HelpLine) + "    ALT-Q - exit ");
  EXPECT_TRUE(ColorsAre(23, 1, 63, core::LabelColor, core::BackgroundColor));
  // The help line fills columns 1 to 63 and four blanks follow, so the Alt-Q text covers columns
  // 68 to 79.
  EXPECT_TRUE(ColorsAre(23, 68, 79, core::LabelColor, core::BackgroundColor));
}

TEST_F(PromptTest, EchoOnRow1OnlyBelowTheLimitAndAsAGlyph) {
  struct {
    bool roster;
    int offset;
    bool echoed;
  } const cases[] = {{false, 19, true}, {false, 20, false}, {true, 16, true}, {true, 17, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    SetUpEditor(c.roster);
    platform::script::ScriptReset();
    Keys("0D\r");  // a carriage return byte
    core::LoopState state;
    state.EntryIndex = 1;
    state.CursorOffset = c.offset;
    // Calling the prompt directly matters for roster offset 16, where Enter in the loop would skip
    // ahead without opening it.
    const auto outcome = platform::script::RunScripted([&] {
      LoadRecord(state, 1);
      core::MoveCursor(state, c.offset, "x", true);
      core::ValuePrompt(profile_, state);
    });
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(FileNow(), OriginalWith(1, c.offset, 0x0D));
    // Offset 0 is echoed in column 2, so offset 19 lands in column 21.
    const int column = c.offset + 2;
    EXPECT_EQ(ScreenText(1, column, column), c.echoed ? "\r" : " ");
    EXPECT_EQ(ScreenText(1, column + 1, 80), std::string(80 - column, ' '));
    EXPECT_EQ(ScreenText(2), std::string(80, ' '));  // the byte did not act as a line end
    EXPECT_EQ(ScreenText(22, 1, 32), "Offset " + core::OffsetLabel(c.offset) + " changed from " +
                                         core::HexByte(RecordByte(1, c.offset)) + " to 0D");
  }
}

// From the next key on, every byte write is refused as a file that may only be read.
void RefuseWritesFromTheNextKey() {
  // The swap is itself a script step, so keys queued before it still write to the real file. Only
  // pwrite is replaced; the other calls keep working.
  platform::script::ScriptAction([] {
    platform::FileCalls calls = platform::SystemFileCalls();
    calls.pwrite = [](int, const void*, unsigned long, long) -> long {
      errno = EACCES;
      return -1;
    };
    testing_support::FakeFileCalls::Set(calls);
  });
}

bool StartsWith(const std::string& text, const std::string& start) {
  // Searching backwards from position 0 can match only at position 0, so the rest of the text is
  // never scanned.
  return text.rfind(start, 0) == 0;
}

TEST_F(PromptTest, ARefusedWriteReportsAndKeepsEarlierBytes) {
  SetUpEditor(false);
  platform::SetModuleName("KVQ-ACE ");
  // No moves, so the prompt opens on offset 1. The first Enter saves 11 there and the second one,
  // now on offset 2, meets the refusal.
  EnterAt(0);
  Keys("11\r");
  RefuseWritesFromTheNextKey();
  Keys("22\r");
  const auto outcome = RunLoop();
  // Put back before the checks, so the swapped calls do not outlive the run, even when a check
  // fails.
  testing_support::FakeFileCalls::Restore();
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 1);
  // Only the start is compared; the address that follows is left open.
  EXPECT_TRUE(StartsWith(platform::LastReportLine(),
                         "Path/File access error in module KVQ-ACE  at address "))
      << platform::LastReportLine();
  EXPECT_EQ(FileNow(), OriginalWith(1, 1, 0x11));
  // Row 22 still tells of the saved byte only; the report stands on the prompt row.
  EXPECT_EQ(ScreenText(22, 1, 32),
            "Offset 001 changed from " + core::HexByte(RecordByte(1, 1)) + " to 11");
  EXPECT_TRUE(StartsWith(ScreenText(23), platform::LastReportLine())) << ScreenText(23);
}

TEST_F(PromptTest, ARefusedWriteShowsNoChangeMessage) {
  SetUpEditor(false);
  platform::SetModuleName("KVQ-ACE ");
  EnterAt(4);
  RefuseWritesFromTheNextKey();
  Keys("3F\r");
  const auto outcome = RunLoop();
  testing_support::FakeFileCalls::Restore();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(FileNow(), original_);
  EXPECT_EQ(ScreenText(22), std::string(80, ' '));
  EXPECT_TRUE(StartsWith(ScreenText(23), platform::LastReportLine())) << ScreenText(23);
  // The message may appear only after the write has succeeded, so no row at all may hold it, not
  // just row 22.
  for (int row = 1; row <= platform::kRows; ++row) {
    EXPECT_EQ(ScreenText(row).find("changed"), std::string::npos) << "row " << row;
  }
  // The cell and the name echo on row 1 still show the byte the file holds.
  EXPECT_EQ(GridCell(5), core::HexByte(RecordByte(1, 5)));
  EXPECT_EQ(ScreenText(1, 7, 7), " ");
}

}  // namespace
