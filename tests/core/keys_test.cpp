/*
 * Checks how key presses become the tokens the editor works with, how lost key presses are
 * reported on row 22, and what the warning beep and the footer put out. Keys and actions are
 * queued first; RunScripted then runs the reader, which takes them in that order, and the token,
 * console, tones and clock are examined afterwards. That state is shared by the whole process, so
 * it is reset before each test and between the cases of a loop.
 */
#include "core/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "core/colors.h"
#include "platform/devices/console.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/speaker.h"
#include "platform/script/script.h"
#include "test_support.h"

namespace {

using core::ReadKeyToken;

class KeysTest : public ::testing::Test {
 protected:
  // The beep test relies on this: it counts tones from an empty list and measures their starts
  // from clock zero.
  void SetUp() override { platform::script::ScriptReset(); }
};

using testing_support::Keys;

// The token of an extended key the editor does not name: code 0, then the extended code.
core::KeyToken ExtendedToken(int code) {
  // The token is two characters long, its leading zero included. The cast is needed because braces
  // do not allow an int to narrow to char.
  return core::KeyToken{'\0', static_cast<char>(code)};
}

struct TokenCase {
  const char* name;
  const char* press;
  // A std::string, as the token of an extended key begins with a zero character, which would end a
  // C string at once.
  std::string token;
};

// Raising to upper case takes 32 from codes 97 to 122, extended codes included, and comes before
// the arrows are replaced. Alt-F1 is 104, becomes 72, the code of Up, and so ends as K8. Ctrl-Left
// becomes 83, which is no arrow, and keeps its two-character form.
TEST_F(KeysTest, EachKeyBecomesItsToken) {
  const TokenCase cases[] = {
      {"up", "{Up}", "K8"},
      {"down", "{Down}", "K2"},
      {"left", "{Left}", "K4"},
      {"right", "{Right}", "K6"},
      {"shift-tab", "{ShiftTab}", "BT"},
      {"alt-q", "{AltQ}", "AQ"},
      {"enter", "\r", "\r"},
      {"esc", "\x1b", "\x1b"},
      {"tab", "\t", "\t"},
      {"backspace", "\b", "\b"},
      {"ctrl-a", "\x01", "\x01"},
      {"ctrl-z", "\x1a", "\x1a"},
      {"lower-case letter raised", "l", "L"},
      {"upper-case letter", "Q", "Q"},
      {"digit", "7", "7"},
      {"other character", "{{", "{"},
      {"F1 unchanged", "{F1}", ExtendedToken(platform::kKeyF1)},
      {"alt-F1 raised into up", "{#104}", "K8"},
      {"alt-F4 raised into left", "{#107}", "K4"},
      {"alt-F6 raised into right", "{#109}", "K6"},
      {"alt-F9 raised into down", "{#112}", "K2"},
      {"ctrl-left raised but not replaced", "{CtrlLeft}", ExtendedToken(83)},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    Keys(c.press);
    std::string token;
    const auto outcome = platform::script::RunScripted([&] { token = ReadKeyToken(); });
    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(token, c.token);
  }
}

TEST_F(KeysTest, KeysTypedBeforeTheCallAreDiscarded) {
  // These keys are in the buffer before the reader starts, while z arrives only once it waits.
  // Without the discard the token would be A.
  platform::script::ScriptTypeAhead("abcdefghijklmno");  // 15 keys waiting
  Keys("z");
  std::string token;
  platform::script::RunScripted([&] { token = ReadKeyToken(); });
  EXPECT_EQ(token, "Z");
}

TEST_F(KeysTest, WaitingForAKeyTheScriptDoesNotHoldEndsTheRun) {
  const auto outcome = platform::script::RunScripted([] { ReadKeyToken(); });
  EXPECT_TRUE(outcome.exhausted);
}

// Row 22 as the player last saw it: a message in two colors.
void DrawMessageRow() {
  // Two color pairs in one row, so that putting back the text alone, or one color for the whole
  // row, fails the comparison of cells.
  platform::SetColors(core::LabelColor, core::BackgroundColor);
  platform::SetCursor(22, 1);
  platform::WriteText("Offset 005 changed from ");
  platform::SetColors(core::HighlightColor, core::GridColor);
  platform::WriteText("26");
}

std::string NoticeRow() {
  std::string row(core::kDropNotice);
  row.resize(80, ' ');
  return row;
}

TEST_F(KeysTest, DroppedKeysAreToldOnRow22UntilTheNextKey) {
  struct CursorCase {
    const char* name;
    int row;
    int column;  // 81: a line end pending after column 80
  };
  const CursorCase cases[] = {{"cursor in the prompt", 23, 22}, {"line end pending", 20, 81}};
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    DrawMessageRow();
    if (c.column > 80) {
      platform::SetCursor(c.row, 1);
      // Filling the row from column 1 leaves the cursor at 81 on the same row. Showing the notice
      // must keep that pending state, or later text would start in the wrong place.
      platform::WriteText(std::string(80, '-'));
    } else {
      platform::SetCursor(c.row, c.column);
    }
    // Colors that neither the message nor the notice uses, so the checks of fg and bg at the end
    // prove that the reader restored them.
    platform::SetColors(4, 2);
    // A copy, not a reference: the console changes during the run and this must keep the earlier
    // picture.
    const platform::ConsoleState before = platform::Console();
    Keys("{Dropped}");
    std::string inConsole;
    std::string presented;  // the frame shown while the wait goes on
    platform::script::ScriptAction([&] {
      inConsole = platform::RowText(22);
      for (int col = 1; col <= 80; ++col)
        presented += static_cast<char>(platform::script::ScriptShown().cells[21][col - 1].code);
      EXPECT_TRUE(testing_support::ColorsAre(22, 1, 80, core::LabelColor, core::BackgroundColor));
      EXPECT_EQ(platform::Console().row, c.row);
      EXPECT_EQ(platform::Console().column, c.column);
    });
    // The second loss comes while the notice is already up. The row to restore must still be the
    // message, not the notice saved over it.
    Keys("{Dropped}x");
    std::string token;
    platform::script::RunScripted(
        [&] { token = ReadKeyToken(platform::CursorKeys::kMayWrite, core::DropNotice::kShown); });
    EXPECT_EQ(token, "X");
    EXPECT_EQ(inConsole, NoticeRow());
    EXPECT_EQ(presented, NoticeRow());
    const platform::ConsoleState& after = platform::Console();
    for (int col = 0; col < 80; ++col)
      EXPECT_EQ(after.cells[21][col], before.cells[21][col]) << col;
    EXPECT_EQ(after.row, before.row);
    EXPECT_EQ(after.column, before.column);
    EXPECT_EQ(after.fg, before.fg);
    EXPECT_EQ(after.bg, before.bg);
  }
}

TEST_F(KeysTest, DroppedKeysLeaveRow22AloneWhereTheReaderIsSilent) {
  DrawMessageRow();
  const std::string before = platform::RowText(22);
  Keys("{Dropped}");
  std::string during;
  platform::script::ScriptAction([&] { during = platform::RowText(22); });
  Keys("\r");
  std::string token;
  // No DropNotice is passed, so the default applies and the lost key leaves no trace on the
  // screen.
  platform::script::RunScripted([&] { token = ReadKeyToken(platform::CursorKeys::kOnlyMove); });
  EXPECT_EQ(token, "\r");
  EXPECT_EQ(during, before);
}

// With the K cut off, an arrow and its digit are the same token: Up and a typed 8 both give 8. A
// lone K is the letter itself and must not become empty.
TEST_F(KeysTest, NormalisationCutsOnlyTokensThatBeginWithK) {
  EXPECT_EQ(core::NormaliseToken("K8"), "8");
  EXPECT_EQ(core::NormaliseToken("K2"), "2");
  EXPECT_EQ(core::NormaliseToken("AQ"), "AQ");
  EXPECT_EQ(core::NormaliseToken("BT"), "BT");
  EXPECT_EQ(core::NormaliseToken("K"), "K");
  EXPECT_EQ(core::NormaliseToken(ExtendedToken(platform::kKeyF1)), ExtendedToken(platform::kKeyF1));
}

TEST_F(KeysTest, WarningBeepPlaysThreeTonesBackToBack) {
  core::WarningBeep();
  const auto& tones = platform::TonesPlayed();
  ASSERT_EQ(tones.size(), 3u);
  // Half a timer tick, about 27 ms, so the tones start near 0, 27 and 55 ms.
  const double d = 0.5 / platform::kTicksPerSecond;
  const double hertz[] = {40, 70, 50};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tones[i].hertz, hertz[i]);
    EXPECT_NEAR(tones[i].duration, d, 1e-12);
    EXPECT_NEAR(tones[i].start, i * d, 1e-9);
  }
  // The call returns while the third tone plays, about 55 ms after it began.
  EXPECT_NEAR(platform::script::ScriptClockNow(), 2 * d, 0.002);
  EXPECT_EQ(platform::BellsRung(), 1);
  // A second beep waits for the first one's tones.
  core::WarningBeep();
  // Index 3 is the second beep's first tone. It starts at 3 * d, though the call was made at about
  // 2 * d.
  EXPECT_NEAR(platform::TonesPlayed()[3].start, 3 * d, 1e-9);
}

TEST_F(KeysTest, FooterFillsColumns3To78OfRow25) {
  platform::SetCursor(25, 3);
  platform::SetColors(11, 1);
  // The footer is written at the cursor in the current colors, so the caller sets both first. Its
  // 76 characters from column 3 end at 78, short of the line end.
  core::PrintFooter();
  const std::string footer =
      "Byte editors for ACE.DAT and ROSTER.DAT  -  every change is written at once.";
  ASSERT_EQ(footer.size(), 76u);
  EXPECT_EQ(testing_support::ScreenText(25, 3, 78), footer);
  EXPECT_EQ(testing_support::ScreenText(25, 79, 80), "  ");
  EXPECT_TRUE(testing_support::ColorsAre(25, 3, 78, 11, 1));
  EXPECT_EQ(platform::Console().column, 79);
}

}  // namespace
