#include "core/undo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/grid.h"
#include "core/inspector.h"
#include "core/journal.h"
#include "core/layout.h"
#include "platform/console.h"
#include "platform/escape.h"
#include "platform/journal.h"
#include "platform/program.h"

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

std::string Append(RunJournal& journal, const JournalEntry& entry) {
  std::string reason =
      platform::AppendJournalLine(platform::JournalFileName(entry.DataPath), FormatEntry(entry));
  if (!reason.empty()) NoteFailure(journal, reason);
  return reason;
}

// Appends entry to the journal, synced, then writes its new value at its file offset. An ending
// signal waits from before the entry until the byte is on the disk. Returns why the journal could
// not take the entry, or an empty text; the byte is written either way.
std::string AppendThenWrite(RunJournal& journal, const JournalEntry& entry,
                            platform::ByteFile& file) {
  platform::BeginCritical();
  std::string reason = Append(journal, entry);
  platform::WriteByteAt(file, entry.FileOffset, entry.NewValue);
  return reason;
}

JournalEntry UndoEntryOf(const JournalEntry& change, std::string_view program) {
  JournalEntry undo = change;
  StampEntry(undo);
  undo.Program = std::string(program);
  undo.Kind = EntryKind::kUndo;
  undo.OldValue = change.NewValue;
  undo.NewValue = change.OldValue;
  undo.Undoes = change.Id;
  return undo;
}

// " in Name" for a change in a record other than the one shown.
std::string Elsewhere(const RunJournal& journal, const JournalEntry& entry) {
  if (!entry.RecordName.empty()) return " in " + entry.RecordName;
  return " in " + journal.RecordWord + " " + std::to_string(entry.RecordNumber);
}

// Shows value in the cell of offset k of the record on screen, and on row 1 for a name byte.
void ShowRestored(const EditorProfile& profile, const OffsetDescriptions& descriptions,
                  LoopState& state, int k, std::uint8_t value) {
  const std::string text = HexByte(value);
  if (!state.CellText.empty() && state.HighlightedOffset == k) {
    state.CellText = text;
    MoveCursor(state, k, descriptions[static_cast<std::size_t>(k)], false);
  } else {
    platform::SetCursor(GridRow(k), GridColumn(k));
    platform::SetColors(GridColor, BackgroundColor);
    platform::WriteText(" " + text + " ");
  }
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
  std::map<std::int64_t, platform::DataByte> now;
  std::vector<std::optional<std::uint8_t>> current;
  for (const JournalEntry& entry : history.entries) {
    auto found = now.find(entry.FileOffset);
    if (found == now.end()) {
      found =
          now.emplace(entry.FileOffset, platform::ReadDataByte(facts.DataFile, entry.FileOffset))
              .first;
    }
    const platform::DataByte& byte = found->second;
    current.push_back(byte.found && byte.identity == entry.Identity
                          ? std::optional<std::uint8_t>(byte.value)
                          : std::nullopt);
  }
  history.states = EntryStates(history.entries, current);
  return history;
}

std::string Where(const JournalEntry& e) {
  char text[64];
  std::snprintf(text, sizeof text, "byte 0x%04llX (%lld), offset %03d",
                static_cast<unsigned long long>(e.FileOffset), static_cast<long long>(e.FileOffset),
                e.RecordOffset);
  return text;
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
  platform::SetReadOnlyData(options.ReadOnly);
}

std::string WriteJournaled(const EditorProfile& profile, LoopState& state, platform::ByteFile& file,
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
  const std::string reason = AppendThenWrite(state.Journal, entry, file);
  if (!reason.empty()) return ShortReason(reason);
  state.Journal.Changes.push_back({entry, profile.RecordBaseOf(profile.Context, state.EntryIndex)});
  return "";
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
  const std::string name = shown ? "" : Elsewhere(journal, e);
  // The cursor waits on the message row, so that a report lands below it.
  platform::SetCursor(kMessageRow, 1);
  platform::ByteFile file = platform::OpenLoadedByteFile(profile.WriteFileName, e.Identity);
  const std::uint8_t now = platform::ReadByteAt(file, e.FileOffset);
  if (now != e.NewValue) {
    platform::CloseByteFile(file);
    Message("Offset " + OffsetLabel(e.RecordOffset) + " holds " + HexByte(now) + ", not " +
                HexByte(e.NewValue) + ": not changed back",
            "", name);
    return;
  }
  const std::string reason = AppendThenWrite(journal, UndoEntryOf(e, journal.Program), file);
  platform::CloseByteFile(file);
  journal.Changes.pop_back();

  // "Offset 012 changed back from 3F to 28", labels and values in their colors as in the change
  // message, then the record's name when it is not the one shown.
  Message("");
  const int column =
      ShowChange(" changed back from ", e.RecordOffset, HexByte(e.NewValue), HexByte(e.OldValue));
  std::string tail = name;
  if (!reason.empty()) tail += "; not in the journal: " + ShortReason(reason);
  platform::SetColors(LabelColor);
  PutGlyphs(
      kMessageRow, column,
      tail.substr(0, std::min(tail.size(), static_cast<std::size_t>(kScreenWidth - column + 1))));
  if (shown) ShowRestored(profile, descriptions, state, e.RecordOffset, e.OldValue);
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
    text += HistoryLine(history.entries[i], history.states[i], facts.Record) + "\n";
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
    if (history.entries[i].Kind == EntryKind::kChange && state.Applied && !state.Undone) {
      open.push_back(i);
    }
  }
  if (open.empty()) {
    Complain(facts, "nothing to undo for " + platform::EscapeForTerminal(history.path));
    return 1;
  }
  RunJournal journal;
  journal.Program = std::string(facts.Name);
  int undone = 0;
  for (std::size_t n = 0; n < open.size() && undone < count; ++n) {
    const JournalEntry& e = history.entries[open[n]];
    const platform::DataByte now = platform::ReadDataByte(facts.DataFile, e.FileOffset);
    if (!now.found || now.identity != e.Identity) {
      Complain(facts, platform::EscapeForTerminal(history.path) + " is not the file changed at " +
                          e.Time + " (" + Where(e) + "): nothing more taken back");
      return 1;
    }
    if (now.value != e.NewValue) {
      Complain(facts, Where(e) + " holds " + HexByte(now.value) + ", not " + HexByte(e.NewValue) +
                          " as the change of " + e.Time + " left it: nothing more taken back");
      return 1;
    }
    const std::string reason = Append(journal, UndoEntryOf(e, facts.Name));
    if (!reason.empty()) {
      Complain(facts, "the change journal could not be written (" +
                          platform::EscapeForTerminal(reason) + ")");
    }
    const std::string refused = platform::WriteDataByteOver(facts.DataFile, e.Identity,
                                                            e.FileOffset, e.NewValue, e.OldValue);
    if (!refused.empty()) {
      Complain(facts, Where(e) + ": not taken back (" + platform::EscapeForTerminal(refused) + ")");
      return 1;
    }
    ++undone;
    if (WriteStdout(facts, HistoryLine(e, {true, true}, facts.Record) + "\n") != 0) return 1;
  }
  return 0;
}

}  // namespace core
