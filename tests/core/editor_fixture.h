// A small editor set-up for the core tests: a data file of three synthetic records, numbered
// descriptions, and a stand-in picker that selects a record by one digit key.
#pragma once

#include <string>

#include "core/grid.h"
#include "core/keys.h"
#include "core/loop.h"
#include "platform/console.h"
#include "platform/files.h"
#include "test_support.h"

namespace editor_fixture {

using testing_support::AltQ;
using testing_support::Bytes;
using testing_support::Down;
using testing_support::Left;
using testing_support::Right;
using testing_support::ShiftTab;
using testing_support::Up;

constexpr int kRecordSpacing = 200;
inline int StandInBase(int entry) {
  return kRecordSpacing * entry;
}

inline std::uint8_t RecordByte(int entry, int k) {
  return static_cast<std::uint8_t>(k * 7 + entry * 3);
}

inline const core::EditorProfile*& CurrentProfile() {
  static const core::EditorProfile* profile = nullptr;
  return profile;
}

// Renders the record of entry from the data file, one positioned read per byte; returns the
// identity of the file read, which the write-back checks.
inline platform::FileIdentity LoadRecord(int entry) {
  const core::EditorProfile& profile = *CurrentProfile();
  platform::ByteFile file = platform::OpenByteFile(profile.WriteFileName);
  core::RenderGrid(profile.RecordLength,
                   [&](int k) { return platform::ReadByteAt(file, StandInBase(entry) + k); });
  platform::CloseByteFile(file);
  return file.identity;
}

// Whether the stand-in picker reloads the loaded record too, as the roster picker does.
inline bool& ReloadAlways() {
  static bool reload = false;
  return reload;
}

// The stand-in picker: a digit key picks that entry, any other key keeps the current one; a
// record other than the loaded one is rendered.
inline void StandInPick(core::LoopState& state, const std::string&) {
  const core::KeyToken token = core::ReadKeyToken();
  if (token.size() == 1 && token[0] >= '1' && token[0] <= '3') state.EntryIndex = token[0] - '0';
  if (state.EntryIndex != state.PreviousEntry || ReloadAlways()) {
    state.LoadedFile = LoadRecord(state.EntryIndex);
  }
}

class EditorTest : public testing_support::TempDirTest {
 protected:
  void SetUpEditor(bool roster) {
    profile_ = roster ? core::RosterProfile(StandInPick, StandInBase)
                      : core::AceProfile(StandInPick, StandInBase);
    CurrentProfile() = &profile_;
    ReloadAlways() = false;
    Bytes data(static_cast<std::size_t>(kRecordSpacing * 4), 0xEE);
    for (int entry = 1; entry <= 3; ++entry) {
      for (int k = 0; k < profile_.RecordLength; ++k) {
        data[static_cast<std::size_t>(StandInBase(entry) + k)] = RecordByte(entry, k);
      }
    }
    original_ = data;
    // The roster editor writes "roster.DAT"; the file on disk is named in capitals.
    testing_support::WriteBytes(roster ? "ROSTER.DAT" : "ACE.DAT", data);
    dataName_ = roster ? "ROSTER.DAT" : "ACE.DAT";
    descriptions_.assign(static_cast<std::size_t>(profile_.DescriptionCount), "Unknown");
    for (int k = 0; k < profile_.RecordLength; ++k) descriptions_[k] = "Byte " + std::to_string(k);
  }

  // Loads entry 1 and runs the command loop from FirstOffset with the scripted keys.
  platform::RunOutcome RunLoop() {
    return platform::RunScripted([this] {
      platform::SelectTextMode();
      platform::SetColors(0, 1);
      platform::ClearText();
      state_ = core::LoopState{};
      state_.LoadedFile = LoadRecord(1);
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
    expected[static_cast<std::size_t>(StandInBase(entry) + k)] = value;
    return expected;
  }
  // The two characters shown in the cell of offset k.
  static std::string Cell(int k) {
    return testing_support::ScreenText(core::GridRow(k), core::GridColumn(k) + 1,
                                       core::GridColumn(k) + 2);
  }
  static bool Highlighted(int k) {
    return testing_support::ColoursAre(core::GridRow(k), core::GridColumn(k),
                                       core::GridColumn(k) + 3, 1, 7);
  }

  core::EditorProfile profile_{};
  core::OffsetDescriptions descriptions_;
  core::LoopState state_;
  Bytes original_;
  std::string dataName_;
};

}  // namespace editor_fixture
