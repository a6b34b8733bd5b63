// A small editor set-up for the core tests: the two programs' own profiles, a data file
// of three synthetic records, numbered descriptions, and a stand-in picker that selects a record
// by one digit key.
#pragma once

#include <string>

#include "ace/start.h"
#include "core/checked_write.h"
#include "core/grid.h"
#include "core/keys.h"
#include "core/loop.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"
#include "roster/start.h"
#include "test_support.h"

namespace editor_fixture {

using testing_support::Bytes;
using testing_support::Keys;

constexpr int kRecordSpacing = 200;
constexpr int kStandInRecords = 3;
inline int StandInBase(int entry) {
  return kRecordSpacing * entry;
}

inline std::uint8_t RecordByte(int entry, int k) {
  return static_cast<std::uint8_t>(k * 7 + entry * 3);
}

// The two programs' own profiles, for testing the core on its own: the record layout, grid,
// description and file values stay as the programs set them; context and picker are the
// fixture's stand-ins.
inline core::EditorProfile AceValues() {
  ace::PickerState unused;
  return ace::AceProfile(unused);
}
inline core::EditorProfile RosterValues() {
  roster::RosterState unused;
  return roster::RosterProfile(unused);
}

// Runs the core with a stand-in picker, which the profile hands this fixture as its context: a
// digit key picks that entry, any other key keeps the current one; a record other than the loaded
// one is rendered, and with reloadAlways_ the loaded one too, as the roster picker does.
class EditorTest : public testing_support::TempDirTest {
 protected:
  void SetUpEditor(bool roster) {
    profile_ = roster ? RosterValues() : AceValues();
    profile_.Context = this;
    profile_.PickRecord = [](void* context, core::LoopState& state, const std::string&) {
      static_cast<EditorTest*>(context)->StandInPick(state);
    };
    profile_.RecordBaseOf = [](const void*, int entry) { return StandInBase(entry); };
    profile_.ReloadRecord = [](void* context, core::LoopState& state) {
      static_cast<EditorTest*>(context)->LoadRecord(state, state.EntryIndex);
    };
    profile_.RecordCount = [](const void*) { return kStandInRecords; };
    recordWord_ = roster ? "entry" : "pilot";
    reloadAlways_ = false;
    Bytes data(static_cast<std::size_t>(kRecordSpacing * 4), 0xEE);
    for (int entry = 1; entry <= kStandInRecords; ++entry) {
      for (int k = 0; k < profile_.RecordLength; ++k) {
        testing_support::ByteAt(data, StandInBase(entry) + k) = RecordByte(entry, k);
      }
    }
    original_ = data;
    // The roster editor writes "roster.DAT"; the file on disk is named in capitals.
    testing_support::WriteBytes(roster ? "ROSTER.DAT" : "ACE.DAT", data);
    dataName_ = roster ? "ROSTER.DAT" : "ACE.DAT";
    descriptions_.assign(static_cast<std::size_t>(profile_.DescriptionCount), "Unknown");
    for (int k = 0; k < profile_.RecordLength; ++k) descriptions_[k] = "Byte " + std::to_string(k);
  }

  // Renders the record of entry from the data file, one positioned read per byte, and notes in
  // state the identity of the file read and how much of the record it holds, which the
  // write-back checks.
  void LoadRecord(core::LoopState& state, int entry) const {
    platform::ByteFile file = platform::OpenByteFile(profile_.WriteFileName);
    core::RenderGrid(profile_.RecordLength,
                     [&](int k) { return platform::ReadByteAt(file, StandInBase(entry) + k); });
    state.RecordPresent = core::PresentBytes(platform::ByteFileLength(file), StandInBase(entry),
                                             profile_.RecordLength);
    platform::CloseByteFile(file);
    state.LoadedFile = file.identity;
  }

  void StandInPick(core::LoopState& state) const {
    const core::KeyToken token = core::ReadKeyToken();
    if (token.size() == 1 && token[0] >= '1' && token[0] <= '3') state.EntryIndex = token[0] - '0';
    if (state.EntryIndex != state.PreviousEntry || reloadAlways_)
      LoadRecord(state, state.EntryIndex);
  }

  // Loads entry 1 and runs the command loop from FirstOffset with the scripted keys.
  platform::script::RunOutcome RunLoop() {
    return platform::script::RunScripted([this] {
      platform::SelectTextMode();
      platform::SetColors(0, 1);
      platform::ClearText();
      state_ = core::LoopState{};
      state_.Journal.RecordWord = recordWord_;
      LoadRecord(state_, 1);
      state_.EntryIndex = 1;
      state_.LoadedFlag = 1;
      state_.CursorOffset = profile_.FirstOffset;
      state_.PendingCursor = profile_.FirstOffset;
      core::CommandLoop(profile_, descriptions_, state_);
    });
  }

  Bytes FileNow() const { return testing_support::ReadBytes(dataName_); }
  // The file with exactly one byte changed.
  Bytes OriginalWith(int entry, int k, std::uint8_t value) const {
    Bytes expected = original_;
    testing_support::ByteAt(expected, StandInBase(entry) + k) = value;
    return expected;
  }
  // The two characters shown in the cell of offset k.
  static std::string Cell(int k) { return testing_support::GridCell(k); }
  static bool Highlighted(int k) {
    return testing_support::ColorsAre(core::GridRow(k), core::GridColumn(k),
                                      core::GridColumn(k) + 3, 1, 7);
  }

  core::EditorProfile profile_{};
  bool reloadAlways_ = false;
  std::string recordWord_;
  core::OffsetDescriptions descriptions_;
  core::LoopState state_;
  Bytes original_;
  std::string dataName_;
};

}  // namespace editor_fixture
