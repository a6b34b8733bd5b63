/*
 * Joins the ace tables, picker functions and screen pieces to the core, which runs the editor and
 * the commands. Facts describes the program to the command line code, and its function members
 * lead back here for record bases, labels, listings and descriptions. An editing run goes through
 * StartWith, which sets the read-only mode, begins the journal, reads the descriptions and then
 * enters the core's loop. That run and both description functions build their profile with
 * AceProfile, so they work with the same file name and limits. Each of them owns the PickerState
 * that its profile points to.
 */
#include "ace/start.h"

#include <string>

#include "ace/picker.h"
#include "ace/records.h"
#include "ace/table.h"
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

namespace ace {
namespace {

using core::Across;
using core::Down;
using core::Line;
constexpr int kFrame = core::FrameColor;
// The row of the line under the grid.
constexpr int kBelowGrid = core::kGridFirstRow + kGridRows;

// The ace editor's own pieces of the static screen in the order they are drawn: the frame around
// the grid and the pilot list, the squadron codes (rows 10 to 17) and aircraft codes (rows 18 and
// 19) seen in the grid.
constexpr core::ScreenPiece kScreen[] = {
    Down(3, 56, kFrame, core::kBoxVertical, 14),
    Across(kBelowGrid, 1, kFrame, core::kBoxHorizontal, 55),
    {kBelowGrid, 56, kFrame, core::kBoxVerticalLeft},
    {16, 56, kFrame, core::kBoxUpRight},
    Across(16, 57, kFrame, core::kBoxHorizontal, 23),
    Line(10, 1, 2, " 00 No.3 Sqd  01 No.11 Sqd  02 No.40 Sqd  03 No.60 Sqd "),
    Line(11, 1, 2, " 04 No.85Sqd  05 No.39 HD   06 No.61 HD   07 No.143 HD "),
    Line(12, 1, 2, " 08 No.3RNAS  09 No.8 RNAS  0A Escad 23   0B Escad 38  "),
    Line(13, 1, 2, " 0C 27thAero  0D Fl.Abt.62  0E KEK 2      0F KEK Habsh "),
    Line(14, 1, 2, " 10 3rdFokkr  11 Jasta 5    12 Jasta 9    13 Jasta 14  "),
    Line(15, 1, 2, " 14 Jasta 15  15 Jasta 24   16 Jasta 27   17 Jasta 37  "),
    Line(16, 1, 10, " 18 No.24Sqd  19 No.56 Sqd  1A No.74 Sqd  1B No.10RNAS "),
    Line(17, 1, 10, " 1C Storks    1D 94th Aero  1E Fl.Ab.203  1F Jasta 2    20 Jasta 11  21 JG1"),
    Line(18, 1, 3,
         " 00-Mor 01-DH2 02-N17 03-Pup 04-STr 05-SP7 06-Se5 07-Cam 08-SP13 09-Sni 0A-N11"),
    Line(19, 1, 3,
         " 0B-N28 12-Ein 13-Al2 14-Al3 15-DrI 16-Pfa 17-Al5 18-FD7 19-FkD8 1A-Hal 1B-SSD3"),
};

// Rows 1 to 13 land on screen rows 3 to 15 in column 58, rows 14 to 25 on screen rows 3 to 14 in
// column 68. The column left of each label stays free for the marker that MarkRow draws there.
void DrawPilotList(void*) {
  platform::SetColors(core::ListColor);
  for (int i = 1; i <= kPilotCount; ++i)
    core::PutText(ListRow(i), ListColumn(i), AceTable[i - 1].Label);
}

}  // namespace

// Context holds the address of picker, not a copy, so picker must outlive the profile and every
// call made through it.
core::EditorProfile AceProfile(PickerState& picker) {
  return core::EditorProfile{
      .RecordLength = kRecordLength,
      .FirstOffset = 1,
      .SkipOffset = core::kNoSkipOffset,
      .DescriptionFileName = DescriptionFileName,
      .DescriptionFirstNumber = 0,
      .DescriptionLimit = kRecordLength + 1,
      .DescriptionCount = kRecordLength + 1,
      .WriteFileName = DataFileName,
      .NameEchoLimit = kNameEchoLimit,
      .Context = &picker,
      .PickRecord = core::PickWith<PickerState, PickRecord>,
      .RecordBaseOf = [](const void*, int entryIndex) { return RecordBaseOf(entryIndex); },
      .ReloadRecord = core::ReloadWith<PickerState, ReloadPilot>,
      .RecordCount = [](const void*) { return kPilotCount; },
  };
}

int CheckDescriptions(bool everyOffset) {
  PickerState picker;
  platform::SetModuleName("KVQ-ACE ");
  return core::PrintDescriptionCheck(
      AceProfile(picker), nullptr,
      everyOffset ? core::OffsetListing::kEvery : core::OffsetListing::kNamed);
}

core::OffsetDescriptions ShownDescriptions(const core::DescriptionWatch* watch) {
  platform::SetModuleName("KVQ-ACE ");
  PickerState picker;
  return core::ReadDescriptions(AceProfile(picker), watch);
}

core::ProgramFacts Facts(std::string_view version) {
  // "B C D ...": the picker letters in list order, each once, as the help text names them.
  static const std::string letters = [] {
    // Built once, on the first call, and kept until the program ends, so PickerLetters stays valid
    // for as long as any facts are in use.
    std::string list;
    for (const AceRow& row : AceTable) {
      // Pilot B1 to Pilot B5 share one letter, so they add a single B and the list begins "B C D
      // F".
      if (list.find(row.Letter) != std::string::npos) continue;
      if (!list.empty()) list += ' ';
      list += row.Letter;
    }
    return list;
  }();
  return {
      .Name = "kvq-ace",
      .Version = version,
      .Edits = "the 93-byte pilot records of ACE.DAT",
      .DataFile = DataFileName,
      .DescriptionFile = DescriptionFileName,
      .Record = "pilot",
      .PickerLetters = letters,
      .CheckDescriptions = CheckDescriptions,
      .BaseOfRecord = [](int record) -> std::int64_t {
        // RecordBaseOf indexes the table without a check, so the range is tested first. -1 cannot
        // be mistaken for a base, while 0 is a real one: that of Pilot R2.
        return record >= 1 && record <= kPilotCount ? RecordBaseOf(record) : -1;
      },
      .RecordLabel = [](int record) -> std::string {
        // A number outside the list still gets a label, such as "pilot 26", instead of a read past
        // the table.
        if (record >= 1 && record <= kPilotCount) return AceTable[record - 1].Label;
        return "pilot " + std::to_string(record);
      },
      .RecordLength = kRecordLength,
      .FirstOffset = 1,
      .ListRecords = ListPilots,
      .ReadDescriptions = ShownDescriptions,
  };
}

void Start() {
  // The temporary facts and options live until this call ends, and StartWith does not return, so
  // its references hold for the whole run.
  StartWith(Facts({}), core::RunOptions{});
}

void StartWith(const core::ProgramFacts& facts, const core::RunOptions& options) {
  platform::SetModuleName("KVQ-ACE ");
  // Before any file is opened: with -R nothing may be created.
  platform::SetReadOnlyData(options.ReadOnly);
  // The state, picker, profile and descriptions are locals lent to RunEditor; they last as long as
  // the editor does.
  core::LoopState state;
  core::BeginRunJournal(state.Journal, facts);
  PickerState picker;
  const core::EditorProfile profile = AceProfile(picker);
  const core::OffsetDescriptions descriptions = core::ReadDescriptions(profile);
  core::RunEditor(profile, descriptions, state, kScreen, DrawPilotList);
}

}  // namespace ace
