#include "core/undo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/checked_write.h"
#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/grid.h"
#include "core/inspector.h"
#include "core/journal.h"
#include "core/layout.h"
#include "platform/devices/console.h"
#include "platform/files/byte_files.h"
#include "platform/files/data_write.h"
#include "platform/files/file_names.h"
#include "platform/files/journal.h"
#include "platform/files/read_only_file.h"
#include "platform/run/escape.h"
#include "platform/run/report.h"

namespace core {
namespace {

// The system's words at the end of a reason ("...: Permission denied"), for row 22.
std::string ShortReason(const std::string& reason) {
  const std::size_t colon = reason.rfind(": ");
  return colon == std::string::npos ? reason : reason.substr(colon + 2);
}

// Row 22: label text, then value text, then name bytes as glyphs, clipped to the row and padded
// with blanks so that nothing of an older message stays.
void Message(std::string_view label, std::string_view value = {}, std::string_view name = {}) {
  std::string text = std::string(label) + std::string(value) + std::string(name);
  const std::size_t width = kScreenWidth;
  text.resize(width, ' ');
  platform::SetColors(LabelColor);
  PutText(kMessageRow, 1, text.substr(0, label.size()));
  if (!value.empty() && label.size() < width) {
    platform::SetColors(HighlightColor);
    PutText(kMessageRow, static_cast<int>(label.size()) + 1,
            text.substr(label.size(), std::min(value.size(), width - label.size())));
  }
  const std::size_t rest = label.size() + value.size();
  if (rest < width) {
    platform::SetColors(LabelColor);
    PutGlyphs(kMessageRow, static_cast<int>(rest) + 1, text.substr(rest));
  }
}

// The first failure of the run is noted for standard error at the end.
void NoteFailure(RunJournal& journal, const std::string& reason) {
  if (journal.FailureNoted) return;
  journal.FailureNoted = true;
  platform::NoteAtExit(journal.Program + ": the change journal could not be written (" +
                       platform::EscapeForTerminal(reason) +
                       "); undo is not available for those changes\n");
}

// Notes the journal's failure for the end of the run and gives its short form for row 22.
std::string JournalFailure(RunJournal& journal, const platform::WriteResult& result) {
  if (result.journalReason.empty()) return "";
  NoteFailure(journal, result.journalReason);
  return ShortReason(result.journalReason);
}

JournalEntry UndoEntryOf(const JournalEntry& change, std::string_view program, EntryKind kind) {
  JournalEntry undo = change;
  StampEntry(undo);
  undo.Program = std::string(program);
  undo.Kind = kind;
  undo.OldValue = change.NewValue;
  undo.NewValue = change.OldValue;
  undo.Undoes = change.Id;
  return undo;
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

// Writes entry from the grid through the one checked write, over the record the grid shows. A
// byte written at or past the record's end inside the file extends what lies inside it.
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

// The record on disk is no longer the one shown: it is read again and drawn as it is now, and
// row 22 says why nothing was written.
void ShowChangedOnDisk(const EditorProfile& profile, LoopState& state) {
  profile.ReloadRecord(profile.Context, state);
  state.CellText.clear();
  state.KeepMessage = true;
  Message("Not written: " + state.Journal.DataName + " changed on disk since the record was read");
}

// " in Name" for a change in a record other than the one shown.
std::string Elsewhere(const RunJournal& journal, const JournalEntry& entry) {
  return " in " + RecordCalledIn(journal, entry.RecordNumber, entry.RecordName);
}

// Puts the cursor on offset k of the record on screen, its cell read afresh from the console.
void CursorTo(const EditorProfile& profile, const OffsetDescriptions& descriptions,
              LoopState& state, int k) {
  state.CursorOffset = k;
  MoveCursor(state, k, descriptions[static_cast<std::size_t>(k)], false);
  InspectCursor(profile, state);
}

// Shows value in the highlighted cell of offset k, and on row 1 for a name byte.
void ShowRestored(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                  LoopState& state, int k, std::uint8_t value) {
  state.CellText = HexByte(value);
  MoveCursor(state, k, descriptions[static_cast<std::size_t>(k)], false);
  if (k < profile.NameEchoLimit) {
    platform::SetCursor(kNameRow, k + 2);
    platform::SetColors(HighlightColor);
    platform::WriteGlyphs(std::string(1, static_cast<char>(value)));
  }
}

void Complain(const ProgramFacts& facts, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", std::string(facts.Name).c_str(), text.c_str());
}

// The journal's entries for the data file of the current folder, with their states.
struct History {
  std::string path;
  std::vector<JournalEntry> entries;
  std::vector<EntryState> states;
  std::string error;
};

History ReadHistory(const ProgramFacts& facts) {
  History history;
  history.path = platform::DataFilePath(facts.DataFile);
  const platform::JournalRead read = platform::ReadJournal(platform::JournalFileName(history.path));
  if (!read.error.empty()) {
    history.error = read.error;
    return history;
  }
  history.entries = EntriesOf(read.lines, history.path);
  // The bytes the data file holds now, one read per offset.
  std::map<std::int64_t, platform::PeekedByte> now;
  std::vector<std::optional<std::uint8_t>> current;
  std::vector<bool> otherFile;
  for (const JournalEntry& entry : history.entries) {
    auto found = now.find(entry.FileOffset);
    if (found == now.end()) {
      found = now.emplace(entry.FileOffset, platform::PeekByteAt(facts.DataFile, entry.FileOffset))
                  .first;
    }
    const platform::PeekedByte& byte = found->second;
    const bool same =
        byte.found && platform::SameFile(entry.Identity, StampTime(entry), byte.identity);
    current.push_back(same ? std::optional<std::uint8_t>(byte.value) : std::nullopt);
    otherFile.push_back(byte.found && !same);
  }
  history.states = EntryStates(history.entries, current);
  for (std::size_t i = 0; i < history.states.size(); ++i) {
    history.states[i].OtherFile = otherFile[i];
  }
  return history;
}

std::string Where(const JournalEntry& e) {
  char text[64];
  std::snprintf(text, sizeof text, "byte 0x%04llX (%lld), offset %03d",
                static_cast<unsigned long long>(e.FileOffset), static_cast<long long>(e.FileOffset),
                e.RecordOffset);
  return text;
}

// Whether a journal entry names a byte the editor writes: an offset of one of the program's
// records, matching the record and offset it names.
bool InRecords(const ProgramFacts& facts, const JournalEntry& e) {
  if (facts.BaseOfRecord == nullptr) return false;
  const std::int64_t base = facts.BaseOfRecord(e.RecordNumber);
  return base >= 0 && e.RecordOffset >= facts.FirstOffset && e.RecordOffset < facts.RecordLength &&
         e.FileOffset == base + e.RecordOffset;
}

// Why --undo cannot take back change e, or an empty text when it has taken it back.
std::string TakeBack(const ProgramFacts& facts, const History& history, const JournalEntry& e) {
  if (!InRecords(facts, e)) return "it names no byte of a " + std::string(facts.Record);
  const platform::WriteResult result = WriteChange(
      facts.DataFile, UndoEntryOf(e, facts.Name, EntryKind::kUndo), nullptr, StampTime(e));
  if (!result.journalReason.empty()) {
    Complain(facts, "the change journal could not be written (" +
                        platform::EscapeForTerminal(result.journalReason) + ")");
  }
  switch (result.verdict) {
    case platform::WriteVerdict::kWritten: return "";
    case platform::WriteVerdict::kChanged:
      return "it holds " + HexByte(result.found) + ", not " + HexByte(e.NewValue) +
             " as the change left it";
    case platform::WriteVerdict::kOtherFile:
      return platform::EscapeForTerminal(history.path) + " is another file since the change";
    default: return platform::EscapeForTerminal(platform::WriteRefusalText(result));
  }
}

}  // namespace

int ShowChange(std::string_view changed, int offset, std::string_view from, std::string_view to) {
  const std::string label = OffsetLabel(offset);
  const std::pair<int, std::string_view> pieces[] = {
      {LabelColor, "Offset "}, {HighlightColor, label}, {LabelColor, changed},
      {HighlightColor, from},  {LabelColor, " to "},    {HighlightColor, to}};
  int column = 1;
  platform::SetCursor(kMessageRow, column);
  for (const auto& [color, text] : pieces) {
    platform::SetColors(color);
    platform::WriteText(text);
    column += static_cast<int>(text.size());
  }
  return column;
}

void BeginRunJournal(RunJournal& journal, const ProgramFacts& facts, const RunOptions& options) {
  journal.Program = std::string(facts.Name);
  journal.DataName = std::string(facts.DataFile);
  journal.RecordWord = std::string(facts.Record);
  journal.RecordLabel = facts.RecordLabel;
  platform::SetReadOnlyData(options.ReadOnly);
}

bool WriteJournaled(const EditorProfile& profile, LoopState& state, std::int64_t fileOffset,
                    std::uint8_t oldValue, std::uint8_t newValue, std::string& journalFailure) {
  const JournalEntry entry = GridEntry(profile, state, fileOffset, oldValue, newValue);
  const platform::WriteResult result = WriteFromGrid(profile, state, entry);
  if (result.verdict == platform::WriteVerdict::kChanged) {
    ShowChangedOnDisk(profile, state);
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

void UndoLatest(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                LoopState& state) {
  RunJournal& journal = state.Journal;
  if (platform::ReadOnlyData()) {
    ShowReadOnlyRefusal();
    return;
  }
  if (journal.Changes.empty()) {
    Message("Nothing to undo");
    return;
  }
  const RunChange change = journal.Changes.back();
  const JournalEntry& e = change.Entry;
  const bool shown = state.EntryIndex == e.RecordNumber &&
                     profile.RecordBaseOf(profile.Context, state.EntryIndex) == change.RecordBase;
  // Every byte U writes is at a place the user sees: the change's record is loaded when another
  // one is shown, and the cursor stands on the byte.
  if (!shown) {
    state.EntryIndex = e.RecordNumber;
    profile.ReloadRecord(profile.Context, state);
    state.CellText.clear();
  }
  CursorTo(profile, descriptions, state, e.RecordOffset);
  const std::string name = shown ? "" : Elsewhere(journal, e);
  if (!platform::SameFile(e.Identity, 0, state.LoadedFile)) {
    Message(journal.DataName + " is another file since the change: not changed back");
    return;
  }
  const auto now = static_cast<std::uint8_t>(HexValue(state.CellText));
  if (now != e.NewValue) {
    Message("Offset " + OffsetLabel(e.RecordOffset) + " holds " + HexByte(now) + ", not " +
                HexByte(e.NewValue) + ": not changed back",
            "", name);
    return;
  }
  // The cursor waits on the message row, so that a report lands below it.
  platform::SetCursor(kMessageRow, 1);
  const platform::WriteResult result =
      WriteFromGrid(profile, state, UndoEntryOf(e, journal.Program, EntryKind::kUndo));
  if (result.verdict == platform::WriteVerdict::kChanged) {
    ShowChangedOnDisk(profile, state);
    state.KeepMessage = false;
    state.PendingCursor = state.CursorOffset;
    return;
  }
  if (result.verdict == platform::WriteVerdict::kOtherFile ||
      result.verdict == platform::WriteVerdict::kGone) {
    Message(journal.DataName + " is another file since it was read: not changed back");
    return;
  }
  if (result.verdict != platform::WriteVerdict::kWritten) platform::FailWrite(result);
  const std::string reason = JournalFailure(journal, result);
  journal.Changes.pop_back();

  // "Offset 012 changed back from 3F to 28", labels and values in their colors as in the change
  // message, then the record's name when it was not the one shown.
  Message("");
  const int column =
      ShowChange(" changed back from ", e.RecordOffset, HexByte(e.NewValue), HexByte(e.OldValue));
  std::string tail = name;
  if (!reason.empty()) tail += "; not in the journal: " + reason;
  platform::SetColors(LabelColor);
  PutGlyphs(
      kMessageRow, column,
      tail.substr(0, std::min(tail.size(), static_cast<std::size_t>(kScreenWidth - column + 1))));
  ShowRestored(profile, descriptions, state, e.RecordOffset, e.OldValue);
  InspectCursor(profile, state);
}

void ShowLoadNotices(LoopState& state, const platform::ByteFile& file) {
  RunJournal& journal = state.Journal;
  PutText(kMessageRow, 1, std::string(kScreenWidth, ' '));
  if (platform::ReadOnlyData()) {
    ShowReadOnlyRefusal();
    return;
  }
  if (!journal.CreatedTold && platform::CreatedAnyFile()) {
    journal.CreatedTold = true;
    Message(journal.DataName + " was not in this folder: created it empty");
    return;
  }
  if (file.handle.IsOpen() && !file.writable) {
    Message(journal.DataName + " is read-only here (" + std::strerror(file.writeError) +
            "): an edit ends the program");
  }
}

void ShowReadOnlyRefusal() {
  Message("Read-only (-R): nothing is written");
}

int PrintHistory(const ProgramFacts& facts) {
  const History history = ReadHistory(facts);
  if (!history.error.empty()) {
    Complain(facts,
             "cannot read the change journal (" + platform::EscapeForTerminal(history.error) + ")");
    return 1;
  }
  std::string text;
  if (history.entries.empty()) {
    text = "No changes of " + Escaped(history.path) + " are in the journal.\n";
  }
  for (std::size_t i = 0; i < history.entries.size(); ++i) {
    text += HistoryLine(history.entries[i], history.states[i], facts.RecordLabel) + "\n";
  }
  return WriteStdout(facts, text);
}

int UndoAfterRun(const ProgramFacts& facts, int count) {
  const History history = ReadHistory(facts);
  if (!history.error.empty()) {
    Complain(facts,
             "cannot read the change journal (" + platform::EscapeForTerminal(history.error) + ")");
    return 1;
  }
  std::vector<std::size_t> open;
  for (std::size_t i = history.entries.size(); i-- > 0;) {
    const EntryState& state = history.states[i];
    if (history.entries[i].Kind == EntryKind::kChange && state.Applied && !state.Undone &&
        !state.Kept) {
      open.push_back(i);
    }
  }
  if (open.empty()) {
    Complain(facts, "nothing to undo for " + platform::EscapeForTerminal(history.path));
    return 1;
  }
  // A change that cannot be taken back is passed over and marked so in the journal, and so is
  // every older change of the same byte: taking one of those back would write over it.
  std::set<std::int64_t> blocked;
  bool passedOver = false;
  int undone = 0;
  for (std::size_t n = 0; n < open.size() && undone < count; ++n) {
    const JournalEntry& e = history.entries[open[n]];
    const std::string when = platform::EscapeForTerminal(e.Time);
    const std::string why = blocked.contains(e.FileOffset)
                                ? "a newer change of this byte was not taken back"
                                : TakeBack(facts, history, e);
    if (why.empty()) {
      ++undone;
      if (WriteStdout(facts, HistoryLine(e, {true, true}, facts.RecordLabel) + "\n") != 0) return 1;
      continue;
    }
    passedOver = true;
    blocked.insert(e.FileOffset);
    std::string named = "the change of " + when;
    named += " (" + Where(e) + ") is not taken back: ";
    named += why;
    Complain(facts, named);
    const std::string reason =
        platform::AppendJournalLine(platform::JournalFileName(history.path),
                                    FormatEntry(UndoEntryOf(e, facts.Name, EntryKind::kKept)));
    if (!reason.empty()) {
      Complain(facts, "the change journal could not be written (" +
                          platform::EscapeForTerminal(reason) + ")");
    }
  }
  return passedOver || undone == 0 ? 1 : 0;
}

}  // namespace core
