#include "core/checked_write.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/byte_text.h"
#include "core/grid.h"
#include "core/loop_state.h"
#include "core/message_row.h"
#include "platform/devices/console.h"
#include "platform/files/data_write.h"
#include "platform/files/file_names.h"
#include "platform/files/journal.h"
#include "platform/run/escape.h"
#include "platform/run/report.h"

namespace core {
namespace {

// The system's words at the end of a reason ("...: Permission denied"), for row 22.
std::string ShortReason(const std::string& reason) {
  const std::size_t colon = reason.rfind(": ");
  return colon == std::string::npos ? reason : reason.substr(colon + 2);
}

// The first failure of the run is noted for standard error at the end.
void NoteFailure(RunJournal& journal, const std::string& reason) {
  if (journal.FailureNoted) return;
  journal.FailureNoted = true;
  platform::NoteAtExit(journal.Program + ": the change journal could not be written (" +
                       platform::EscapeForTerminal(reason) +
                       "); undo is not available for those changes\n");
}

// The entry of a byte written from the grid: the loaded record's file, record and offset.
JournalEntry GridEntry(const EditorProfile& profile, const LoopState& state,
                       std::int64_t fileOffset, std::uint8_t oldValue, std::uint8_t newValue) {
  JournalEntry entry;
  StampEntry(entry);
  entry.Program = state.Journal.Program;
  entry.DataPath = platform::DataFilePath(profile.WriteFileName);
  entry.Identity = state.LoadedFile;
  entry.RecordNumber = state.EntryIndex;
  entry.RecordName = state.RecordName;
  entry.RecordOffset = state.CursorOffset;
  entry.FileOffset = fileOffset;
  entry.OldValue = oldValue;
  entry.NewValue = newValue;
  return entry;
}

}  // namespace

ShownRecord ReadShownRecord(const EditorProfile& profile, const LoopState& state) {
  ShownRecord shown;
  shown.Base = profile.RecordBaseOf(profile.Context, state.EntryIndex);
  shown.Length = std::min(static_cast<std::size_t>(profile.RecordLength), kLongestRecord);
  for (std::size_t k = 0; k < shown.Length; ++k) {
    shown.Bytes[k] = static_cast<std::uint8_t>(HexValue(ShownCellText(static_cast<int>(k))));
  }
  shown.Present = std::min(state.RecordPresent, shown.Length);
  return shown;
}

std::size_t PresentBytes(std::int64_t fileLength, std::int64_t base, int length) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(fileLength - base, 0, length));
}

std::int64_t StampTime(const JournalEntry& entry) {
  const std::size_t dash = entry.Id.find('-');
  const std::string digits = entry.Id.substr(0, dash);
  if (digits.empty() || digits.size() > 19 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return std::strtoll(digits.c_str(), nullptr, 10);
}

platform::WriteResult WriteChange(std::string_view dataName, const JournalEntry& entry,
                                  const ShownRecord* shown, std::int64_t taken) {
  const std::string line = FormatEntry(entry);
  const std::string journalName = platform::JournalFileName(entry.DataPath);
  platform::ByteWrite write;
  write.name = dataName;
  write.identity = entry.Identity;
  write.taken = taken;
  write.offset = entry.FileOffset;
  write.value = entry.NewValue;
  write.expected = entry.OldValue;
  if (shown != nullptr) {
    write.recordBase = shown->Base;
    write.record = std::span(shown->Bytes).first(shown->Length);
    write.present = shown->Present;
  }
  write.journalName = journalName;
  write.journalLine = line;
  return platform::WriteCheckedByte(write);
}

std::string JournalFailure(RunJournal& journal, const platform::WriteResult& result) {
  if (result.journalReason.empty()) return "";
  NoteFailure(journal, result.journalReason);
  return ShortReason(result.journalReason);
}

platform::WriteResult WriteFromGrid(const EditorProfile& profile, LoopState& state,
                                    const JournalEntry& entry) {
  const ShownRecord shown = ReadShownRecord(profile, state);
  platform::WriteResult result = WriteChange(profile.WriteFileName, entry, &shown);
  if (result.verdict == platform::WriteVerdict::kWritten) {
    const auto written = static_cast<std::size_t>(entry.RecordOffset) + 1;
    if (written > state.RecordPresent) state.RecordPresent = written;
  }
  return result;
}

void RedrawChangedRecord(const EditorProfile& profile, LoopState& state) {
  profile.ReloadRecord(profile.Context, state);
  state.CellText.clear();
  state.KeepMessage = true;
  ShowChangedOnDisk(state.Journal.DataName);
}

bool WriteJournaled(const EditorProfile& profile, LoopState& state, std::int64_t fileOffset,
                    std::uint8_t oldValue, std::uint8_t newValue, std::string& journalFailure) {
  const JournalEntry entry = GridEntry(profile, state, fileOffset, oldValue, newValue);
  const platform::WriteResult result = WriteFromGrid(profile, state, entry);
  if (result.verdict == platform::WriteVerdict::kChanged) {
    RedrawChangedRecord(profile, state);
    return false;
  }
  if (result.verdict != platform::WriteVerdict::kWritten) platform::FailWrite(result);
  journalFailure = JournalFailure(state.Journal, result);
  if (journalFailure.empty()) {
    state.Journal.Changes.push_back(
        {entry, profile.RecordBaseOf(profile.Context, state.EntryIndex)});
  }
  return true;
}

}  // namespace core
