#include "roster/start.h"

#include <string>
#include <string_view>

#include "core/colors.h"
#include "core/descriptions.h"
#include "core/keys.h"
#include "core/loop.h"
#include "core/profile.h"
#include "platform/console.h"
#include "platform/program.h"
#include "roster/entries.h"
#include "roster/picker.h"

namespace roster {
namespace {

constexpr char kVertical = '\xB3';
constexpr char kTeeUp = '\xC1';
constexpr char kSingle = '\xC4';
constexpr char kDouble = '\xCD';
constexpr char kCross = '\xD8';

// One element of the static screen below the grid: the squadron and aircraft legends and the
// colour swatches, in the order they are drawn.
struct ScreenPiece {
  int row;
  int column;
  int color;
  const char* text;
  bool lineEnd;
};

constexpr ScreenPiece kLegends[] = {
    {12, 1, 2, " 00 No.3 Sqdn  01 No.11Sqd  02 No.40 Sqd  03 No.60 Sqd  04 No.85Sqd  05 No.39HD",
     true},
    {13, 1, 2, " 06 No.61 HDS  07 No.143HD  08 No.3 NavS  09 No.8 NavS  0A Escad 23  0B Escad38",
     true},
    {14, 1, 2, " 0C 27th Aero  ", false},
    {14, 16, 10, "18 No.24Sqd  19 No.56 Sqd  1A No.74 Sqd  1B No.10Nav  1C Storks", true},
    {15, 1, 2, " 0D Fl.Abt.62  0E KEK 2     0F KEK Habsh  10 3rd Fokkr  11 Jasta 5   12 Jasta 9",
     true},
    {16, 1, 2, " 13 Jasta 14   14 Jasta 15  15 Jasta 24   16 Jasta 27   17 Jasta 37  ", false},
    {16, 70, 10, "1E F.A.203", false},
    {17, 1, 10, " 1F Jasta 2    20 Jasta 11  21 JG1        ", false},
    {17, 43, 11, "00   ", false},
    {17, 48, 12, "01   ", false},
    {17, 53, 14, "02   ", false},
    {17, 58, 10, "03   ", false},
    {17, 63, 6, "04   ", false},
    {17, 68, 0, "05   ", false},
    {17, 73, 8, "06   ", false},
    {17, 78, 15, "07", true},
    {18, 1, 3, " 00-Mor 01-DH2 02-N17 03-Pup 04-STr 05-SP7 06-Se5 07-Cam 08-SP13 09-Sni 1C-N11",
     true},
    {19, 1, 3, " 1D-N28 10-Ein 11-Al2 12-Al3 13-DrI 14-Pfa 15-Al5 16-FD7 1E-FkD8 1F-Hal 20-SSD3",
     true},
};

void Put(int row, int column, int color, std::string_view text, bool lineEnd = false) {
  platform::SetColors(color);
  platform::SetCursor(row, column);
  if (lineEnd) {
    platform::WriteLine(text);
  } else {
    platform::WriteText(text);
  }
}

void DrawStaticScreen() {
  const int frame = core::FrameColor;
  Put(1, 56, frame, std::string(1, kVertical));
  Put(2, 1, frame, std::string(80, kDouble));
  Put(2, 56, frame, std::string(1, kCross));
  for (int row = 3; row <= 10; ++row) Put(row, 56, frame, std::string(1, kVertical));
  Put(11, 1, frame, std::string(80, kSingle));
  Put(11, 56, frame, std::string(1, kTeeUp));
  for (const ScreenPiece& piece : kLegends) {
    Put(piece.row, piece.column, piece.color, piece.text, piece.lineEnd);
  }
  Put(20, 1, frame, std::string(80, kSingle));
  Put(21, 1, frame, core::OffsetPlaceholder, true);
  Put(23, 1, frame, core::HelpLine);
  Put(23, 64, core::LabelColor, core::ExitHintAtStart);
  Put(24, 1, frame, std::string(80, kDouble));
  Put(25, 3, core::FooterColor, "");
  core::PrintFooter();
}

}  // namespace

void Start() {
  platform::SetModuleName("TZROSTER");
  ResetRoster();
  const core::EditorProfile profile = core::RosterProfile(PickRecord, RecordBaseOf);
  core::OffsetDescriptions descriptions = core::ReadDescriptions(profile);
  // The sixteen name bytes share the description of the first.
  for (std::size_t k = 1; k <= 15; ++k) descriptions[k] = descriptions[0];

  platform::SelectTextMode();
  platform::SetColors(0, core::BackgroundColor);
  platform::ClearText();
  DrawStaticScreen();
  platform::SetColors(core::ListColor);
  ScanEntries();

  core::LoopState state;
  state.EntryIndex = 1;
  state.LoadedFlag = 0;
  state.CursorOffset = 0;
  PickRecord(state, descriptions[0]);
  state.PendingCursor = 0;
  state.LoadedFlag = 1;
  core::CommandLoop(profile, descriptions, state);
}

}  // namespace roster
