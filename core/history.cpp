/*
 * Lists and takes back the changes the journal holds for the data file. ReadHistory pairs each
 * journal entry with the byte the file holds now, and both PrintHistory and UndoAfterRun work from
 * that one reading. An undo goes from the newest change to the oldest, each through TakeBack,
 * which checks the entry against the program's records before it writes. Reports of trouble go to
 * stderr, the history lines to stdout.
 */
#include "core/history.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/byte_text.h"
#include "core/checked_write.h"
#include "core/journal.h"
#include "core/standard_output.h"
#include "platform/files/data_write.h"
#include "platform/files/file_names.h"
#include "platform/files/journal.h"
#include "platform/files/read_only_file.h"
#include "platform/run/escape.h"

namespace core {
namespace {

// The journal's entries for the data file of the current folder, with their states.
struct History {
  std::string path;
  std::vector<JournalEntry> entries;
  // states[i] belongs to entries[i]; the two lists are walked with one index.
  std::vector<EntryState> states;
  // Empty when the journal could be read; otherwise the lists stay empty and the callers end with
  // status 1.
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
    // A byte counts as current only if it could be read and the file is the one the entry was made
    // for. A byte that could not be read leaves current empty but does not mark the file as
    // another one.
    const bool same =
        byte.found && platform::SameFile(entry.Identity, StampTime(entry), byte.identity);
    current.push_back(same ? std::optional<std::uint8_t>(byte.value) : std::nullopt);
    otherFile.push_back(byte.found && !same);
  }
  history.states = EntryStates(history.entries, current);
  // Set afterwards because EntryStates is given only the optional bytes, in which an unreadable
  // byte and another file look alike.
  for (std::size_t i = 0; i < history.states.size(); ++i) {
    history.states[i].OtherFile = otherFile[i];
  }
  return history;
}

// File offset 300 with record offset 12 reads "byte 0x012C (300), offset 012".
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
  // Without a way to find a record's base no entry can be checked, so none is taken back.
  if (facts.BaseOfRecord == nullptr) return false;
  const std::int64_t base = facts.BaseOfRecord(e.RecordNumber);
  // All three positions must agree: with a base of 200 and record offset 12, only file offset 212
  // passes. A negative base fails, and so does an offset the cursor cannot stand on.
  return base >= 0 && e.RecordOffset >= facts.FirstOffset && e.RecordOffset < facts.RecordLength &&
         e.FileOffset == base + e.RecordOffset;
}

// Why --undo cannot take back change e, or an empty text when it has taken it back.
std::string TakeBack(const ProgramFacts& facts, const History& history, const JournalEntry& e) {
  if (!InRecords(facts, e)) return "it names no byte of a " + std::string(facts.Record);
  const platform::WriteResult result = WriteChange(
      facts.DataFile, UndoEntryOf(e, facts.Name, EntryKind::kUndo), nullptr, StampTime(e));
  // A journal failure is told but does not decide the outcome; the verdict below does, so a byte
  // that was written still counts as taken back.
  if (!result.journalReason.empty()) {
    TellOnStderr(facts, "the change journal could not be written (" +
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

int PrintHistory(const ProgramFacts& facts) {
  const History history = ReadHistory(facts);
  if (!history.error.empty()) {
    TellOnStderr(facts, "cannot read the change journal (" +
                            platform::EscapeForTerminal(history.error) + ")");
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
    TellOnStderr(facts, "cannot read the change journal (" +
                            platform::EscapeForTerminal(history.error) + ")");
    return 1;
  }
  std::vector<std::size_t> open;
  // Counts down without letting the unsigned index pass below 0, so open runs from the journal's
  // last entry to its first.
  for (std::size_t i = history.entries.size(); i-- > 0;) {
    const EntryState& state = history.states[i];
    // Only changes that are in effect qualify. Undo entries are not candidates themselves, and a
    // change marked as kept is not tried again.
    if (history.entries[i].Kind == EntryKind::kChange && state.Applied && !state.Undone &&
        !state.Kept) {
      open.push_back(i);
    }
  }
  if (open.empty()) {
    TellOnStderr(facts, "nothing to undo for " + platform::EscapeForTerminal(history.path));
    return 1;
  }
  // A change that cannot be taken back is passed over and marked so in the journal, and so is
  // every older change of the same byte: taking one of those back would write over it.
  std::set<std::int64_t> blocked;
  bool passedOver = false;
  int undone = 0;
  // Only changes really taken back count towards count. Asked for 2 with the newest refused, the
  // loop goes on to older ones until two succeed or none are left.
  for (std::size_t n = 0; n < open.size() && undone < count; ++n) {
    const JournalEntry& e = history.entries[open[n]];
    const std::string when = platform::EscapeForTerminal(e.Time);
    const std::string why = blocked.contains(e.FileOffset)
                                ? "a newer change of this byte was not taken back"
                                : TakeBack(facts, history, e);
    if (why.empty()) {
      ++undone;
      // The states were worked out before this undo, so the line gets one of its own. If stdout
      // fails, the run stops at once with status 1, though this byte has already been taken back.
      if (WriteStdout(facts, HistoryLine(e, {true, true}, facts.RecordLabel) + "\n") != 0) return 1;
      continue;
    }
    passedOver = true;
    blocked.insert(e.FileOffset);
    std::string named = "the change of " + when;
    named += " (" + Where(e) + ") is not taken back: ";
    named += why;
    TellOnStderr(facts, named);
    // Blocked changes get this entry too, not just the one that was refused. If it cannot be
    // written, that is told and the loop goes on.
    const std::string reason =
        platform::AppendJournalLine(platform::JournalFileName(history.path),
                                    FormatEntry(UndoEntryOf(e, facts.Name, EntryKind::kKept)));
    if (!reason.empty()) {
      TellOnStderr(facts, "the change journal could not be written (" +
                              platform::EscapeForTerminal(reason) + ")");
    }
  }
  // One change passed over is enough for status 1, even when the number asked for was reached.
  return passedOver || undone == 0 ? 1 : 0;
}

}  // namespace core
