#include "roster/start.h"

#include <string>

#include "core/colors.h"
#include "core/description_check.h"
#include "core/descriptions.h"
#include "core/editor.h"
#include "core/frame_pieces.h"
#include "core/layout.h"
#include "core/loop_state.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"
#include "platform/run/report.h"
#include "roster/picker.h"
#include "roster/records.h"

namespace roster {
namespace {

using core::Across;
using core::Down;
using core::Line;
constexpr int kFrame = core::FrameColor;
// The row of the line under the grid.
constexpr int kBelowGrid = core::kGridFirstRow + kGridRows;

// The roster editor's own pieces of the static screen in the order they are drawn: the frame
// around the grid and the entry list, the squadron and aircraft legends with the color swatches.
constexpr core::ScreenPiece kScreen[] = {
    Down(core::kGridFirstRow, 56, kFrame, core::kBoxVertical, kGridRows),
    Across(kBelowGrid, 1, kFrame, core::kBoxHorizontal, 80),
    {kBelowGrid, 56, kFrame, core::kBoxUpHorizontal},
    Line(12, 1, 2,
         " 00 No.3 Sqdn  01 No.11Sqd  02 No.40 Sqd  03 No.60 Sqd  04 No.85Sqd  05 No.39HD"),
    Line(13, 1, 2,
         " 06 No.61 HDS  07 No.143HD  08 No.3 NavS  09 No.8 NavS  0A Escad 23  0B Escad38"),
    {14, 1, 2, " 0C 27th Aero  "},
    Line(14, 16, 10, "18 No.24Sqd  19 No.56 Sqd  1A No.74 Sqd  1B No.10Nav  1C Storks"),
    Line(15, 1, 2,
         " 0D Fl.Abt.62  0E KEK 2     0F KEK Habsh  10 3rd Fokkr  11 Jasta 5   12 Jasta 9"),
    {16, 1, 2, " 13 Jasta 14   14 Jasta 15  15 Jasta 24   16 Jasta 27   17 Jasta 37  "},
    {16, 70, 10, "1E F.A.203"},
    {17, 1, 10, " 1F Jasta 2    20 Jasta 11  21 JG1        "},
    {17, 43, 11, "00   "},
    {17, 48, 12, "01   "},
    {17, 53, 14, "02   "},
    {17, 58, 10, "03   "},
    {17, 63, 6, "04   "},
    {17, 68, 0, "05   "},
    {17, 73, 8, "06   "},
    Line(17, 78, 15, "07"),
    Line(18, 1, 3,
         " 00-Mor 01-DH2 02-N17 03-Pup 04-STr 05-SP7 06-Se5 07-Cam 08-SP13 09-Sni 1C-N11"),
    Line(19, 1, 3,
         " 1D-N28 10-Ein 11-Al2 12-Al3 13-DrI 14-Pfa 15-Al5 16-FD7 1E-FkD8 1F-Hal 20-SSD3"),
};

// The entry list: the scan of ROSTER.DAT lists the names as it reads them.
void DrawEntryList(void* context) {
  // ScanEntries prints in the current color, so the color has to be set before the scan starts.
  platform::SetColors(core::ListColor);
  // The cast holds only while the context is the RosterState that RosterProfile puts into Context;
  // with a void pointer the compiler cannot check it.
  ScanEntries(*static_cast<RosterState*>(context));
}

}  // namespace

core::EditorProfile RosterProfile(RosterState& roster) {
  return core::EditorProfile{
      .RecordLength = kEntryLength,
      .FirstOffset = 0,
      .SkipOffset = kNameLength,
      .DescriptionFileName = DescriptionFileName,
      .DescriptionFirstNumber = 1,
      .DescriptionLimit = kEntryLength,
      .DescriptionCount = kEntryLength + 1,
      .WriteFileName = WriteFileName,
      .NameEchoLimit = kNameEchoLimit,
      .Context = &roster,
      .PickRecord = core::PickWith<RosterState, PickRecord>,
      .RecordBaseOf =
          [](const void* context, int entryIndex) {
            return RecordBaseOf(*static_cast<const RosterState*>(context), entryIndex);
          },
      .ReloadRecord = core::ReloadWith<RosterState, ReloadEntry>,
      .RecordCount =
          [](const void* context) { return static_cast<const RosterState*>(context)->ListedCount; },
  };
}

void ShareNameDescription(core::OffsetDescriptions& texts) {
  for (std::size_t k = 1; k < kNameLength; ++k) texts[k] = texts[0];
}

int CheckDescriptions(bool everyOffset) {
  RosterState roster;
  platform::SetModuleName("TZROSTER");
  return core::PrintDescriptionCheck(
      RosterProfile(roster), ShareNameDescription,
      everyOffset ? core::OffsetListing::kEvery : core::OffsetListing::kNamed);
}

core::OffsetDescriptions ShownDescriptions(const core::DescriptionWatch* watch) {
  platform::SetModuleName("TZROSTER");
  RosterState roster;
  core::OffsetDescriptions texts = core::ReadDescriptions(RosterProfile(roster), watch);
  ShareNameDescription(texts);
  return texts;
}

core::ProgramFacts Facts(std::string_view version) {
  return {
      .Name = "tzroster",
      .Version = version,
      .Edits = "the 124-byte entries of ROSTER.DAT",
      .DataFile = ReadFileName,
      .DescriptionFile = DescriptionFileName,
      .Record = "entry",
      .PickerLetters = "",
      .CheckDescriptions = CheckDescriptions,
      // Entry n lies at its place in the file whatever the header declares, as the list finds it.
      .BaseOfRecord = [](int record) -> std::int64_t {
        return record >= 1 && record <= kMaxListed ? kFirstEntryBase + (record - 1) * kEntryLength
                                                   : -1;
      },
      // As row 1 names the loaded entry, without the program's word before it.
      .RecordLabel = [](int record) { return "Entry " + std::to_string(record); },
      .RecordLength = kEntryLength,
      .FirstOffset = 0,
      .ListRecords = ListEntries,
      .ReadDescriptions = ShownDescriptions,
  };
}

void Start() {
  StartWith(Facts({}), core::RunOptions{});
}

void StartWith(const core::ProgramFacts& facts, const core::RunOptions& options) {
  platform::SetModuleName("TZROSTER");
  // Before any file is opened: with -R nothing may be created.
  platform::SetReadOnlyData(options.ReadOnly);
  core::LoopState state;
  core::BeginRunJournal(state.Journal, facts);
  RosterState roster;
  const core::EditorProfile profile = RosterProfile(roster);
  core::OffsetDescriptions descriptions = core::ReadDescriptions(profile);
  ShareNameDescription(descriptions);
  core::RunEditor(profile, descriptions, state, kScreen, DrawEntryList);
}

}  // namespace roster
