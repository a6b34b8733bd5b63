#include "ace/start.h"

#include <string>

#include "ace/picker.h"
#include "ace/table.h"
#include "core/colors.h"
#include "core/descriptions.h"
#include "core/keys.h"
#include "core/loop.h"
#include "core/profile.h"
#include "platform/console.h"
#include "platform/program.h"

namespace ace {
namespace {

constexpr char kVertical = '\xB3';
constexpr char kVerticalLeftT = '\xB4';
constexpr char kBottomLeftCorner = '\xC0';
constexpr char kSingleLine = '\xC4';
constexpr char kDoubleLine = '\xCD';
constexpr char kCrossing = '\xD8';

struct Legend {
  int row;
  int colour;
  const char* text;
};

// Squadron codes (rows 10 to 17) and aircraft codes (rows 18 and 19) seen in the grid.
constexpr Legend kLegends[] = {
    {10, 2, " 00 No.3 Sqd  01 No.11 Sqd  02 No.40 Sqd  03 No.60 Sqd "},
    {11, 2, " 04 No.85Sqd  05 No.39 HD   06 No.61 HD   07 No.143 HD "},
    {12, 2, " 08 No.3RNAS  09 No.8 RNAS  0A Escad 23   0B Escad 38  "},
    {13, 2, " 0C 27thAero  0D Fl.Abt.62  0E KEK 2      0F KEK Habsh "},
    {14, 2, " 10 3rdFokkr  11 Jasta 5    12 Jasta 9    13 Jasta 14  "},
    {15, 2, " 14 Jasta 15  15 Jasta 24   16 Jasta 27   17 Jasta 37  "},
    {16, 10, " 18 No.24Sqd  19 No.56 Sqd  1A No.74 Sqd  1B No.10RNAS "},
    {17, 10, " 1C Storks    1D 94th Aero  1E Fl.Ab.203  1F Jasta 2    20 Jasta 11  21 JG1"},
    {18, 3, " 00-Mor 01-DH2 02-N17 03-Pup 04-STr 05-SP7 06-Se5 07-Cam 08-SP13 09-Sni 0A-N11"},
    {19, 3, " 0B-N28 12-Ein 13-Al2 14-Al3 15-DrI 16-Pfa 17-Al5 18-FD7 19-FkD8 1A-Hal 1B-SSD3"},
};

void PrintAt(int row, int column, const std::string& text) {
  platform::SetCursor(row, column);
  platform::WriteText(text);
}

void DrawFrame() {
  platform::SetColors(core::FrameColor);
  PrintAt(1, 56, std::string(1, kVertical));
  PrintAt(2, 1, std::string(80, kDoubleLine));
  PrintAt(2, 56, std::string(1, kCrossing));
  for (int row = 3; row <= 16; ++row) PrintAt(row, 56, std::string(1, kVertical));
  PrintAt(9, 1, std::string(55, kSingleLine));
  PrintAt(9, 56, std::string(1, kVerticalLeftT));
  PrintAt(16, 56, std::string(1, kBottomLeftCorner));
  PrintAt(16, 57, std::string(23, kSingleLine));
}

void DrawLegends() {
  for (const Legend& legend : kLegends) {
    platform::SetColors(legend.colour);
    platform::SetCursor(legend.row, 1);
    platform::WriteLine(legend.text);
  }
}

void DrawLowerPart() {
  platform::SetColors(core::FrameColor);
  PrintAt(20, 1, std::string(80, kSingleLine));
  platform::SetCursor(21, 1);
  platform::WriteLine(core::OffsetPlaceholder);
  PrintAt(23, 1, core::HelpLine);
  platform::SetColors(core::LabelColor);
  platform::WriteText(core::ExitHintAtStart);
  platform::SetColors(core::FrameColor);
  PrintAt(24, 1, std::string(80, kDoubleLine));
}

void DrawPilotList() {
  platform::SetColors(core::ListColor);
  for (int i = 1; i <= kPilotCount; ++i) {
    const AceRow& row = AceTable[i - 1];
    StorePilot(i, row.Label, row.RecordBase);
    PrintAt(ListRow(i), ListColumn(i), PilotLabel(i));
  }
}

}  // namespace

void Start() {
  platform::SetModuleName("KVQ-ACE ");
  ResetPicker();
  const core::EditorProfile profile = core::AceProfile(PickRecord, RecordBaseOf);
  const core::OffsetDescriptions descriptions = core::ReadDescriptions(profile);

  platform::SelectTextMode();
  platform::SetColors(0, core::BackgroundColor);
  platform::ClearText();
  DrawFrame();
  DrawLegends();
  DrawLowerPart();
  platform::SetCursor(25, 3);
  platform::SetColors(core::FooterColor);
  core::PrintFooter();
  DrawPilotList();

  core::LoopState state;
  state.EntryIndex = 1;
  state.LoadedFlag = 0;
  state.CursorOffset = profile.FirstOffset;
  state.PreviousEntry = 0;
  PickRecord(state, descriptions[static_cast<std::size_t>(state.CursorOffset)]);
  state.PendingCursor = profile.FirstOffset;
  state.LoadedFlag = 1;
  core::CommandLoop(profile, descriptions, state);
}

}  // namespace ace
