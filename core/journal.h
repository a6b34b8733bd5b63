// The entries of the change journal: one text line per written byte, what a line holds, how
// history shows it, and which entries still stand (applied and not taken back).
//
// A line is 14 fields separated by tabs:
//   kvq1  ID  TIME  PROGRAM  KIND  PATH  DEVICE:INODE:BIRTH  RECORD  NAME  RECORD-OFFSET
//   FILE-OFFSET  OLD  NEW  UNDOES
// BIRTH is the data file's birth time in nanoseconds, 0 where the file system keeps none (older
// lines have DEVICE:INODE only).
// KIND is "change", "undo" or "kept"; UNDOES is the ID of the change an undo takes back or a
// kept entry marks ("-" for a change). PATH and NAME keep printable ASCII except the backslash;
// every other byte is \xNN.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_seam.h"

namespace core {

// A change writes a byte; an undo writes its old value back; a kept entry writes nothing: it
// marks a change that --undo could not take back, so that no later --undo tries it again.
// A record's label as the program's list and row 1 show it ("Pilot G1", "Entry 3"), by its list
// number.
using RecordLabeler = std::string (*)(int record);

// How every message and listing names a record: its label, then its name in quotes when it has
// one, escaped ("Pilot G1 \"Demo Smith\"", "Entry 3 \"SMITH\"").
std::string RecordCalled(std::string_view label, std::string_view name);

enum class EntryKind { kChange, kUndo, kKept };

struct JournalEntry {
  std::string Id;    // unique: the time in nanoseconds and the process id, "17093..-4242"
  std::string Time;  // local time, "2025-03-01 14:02:11"
  std::string Program;
  EntryKind Kind = EntryKind::kChange;
  std::string DataPath;  // absolute path of the data file
  platform::FileIdentity Identity;
  int RecordNumber = 0;    // EntryIndex: the list row of the record
  std::string RecordName;  // the name as the screen shows it (bytes, not escaped)
  int RecordOffset = 0;
  std::int64_t FileOffset = 0;
  std::uint8_t OldValue = 0;
  std::uint8_t NewValue = 0;
  std::string Undoes;  // for an undo, the Id of the change; empty for a change
};

// Printable ASCII stays, except the backslash; every other byte becomes \xNN.
std::string Escaped(std::string_view bytes);

// A fresh Id and the local time, for an entry made now.
void StampEntry(JournalEntry& entry);

// The entry of kind kUndo (taking change back) or kKept (marking that it could not be) that
// program makes now: stamped afresh, the values of change swapped, Undoes naming change's Id.
JournalEntry UndoEntryOf(const JournalEntry& change, std::string_view program, EntryKind kind);

std::string FormatEntry(const JournalEntry& entry);
// Nothing for a line that is not a well-formed entry (it is passed over).
std::optional<JournalEntry> ParseEntry(std::string_view line);

// The entries of lines that belong to dataPath, oldest first.
std::vector<JournalEntry> EntriesOf(const std::vector<std::string>& lines,
                                    std::string_view dataPath);

struct EntryState {
  bool Applied = true;     // false: the byte never took the new value (a crash came between)
  bool Undone = false;     // a later applied undo took it back
  bool Kept = false;       // --undo could not take it back and marked it so
  bool OtherFile = false;  // the data file of its path is another file now
};

// What each entry's state is. An entry counts as not applied when the next entry for its byte
// found the old value there, or, when it is the last one, when current[i] (the data file's byte
// now; nothing when the file is another one or unreadable) still holds the old value. Kept
// entries write nothing: they only mark the change they name.
std::vector<EntryState> EntryStates(const std::vector<JournalEntry>& entries,
                                    const std::vector<std::optional<std::uint8_t>>& current);

// One line of --history: time, kind, the record as RecordCalled names it (labelOf gives its
// label), record offset, file offset in hex and decimal, OLD -> NEW, and the mark of an undone or
// not applied entry.
std::string HistoryLine(const JournalEntry& entry, const EntryState& state, RecordLabeler labelOf);

// A change of this run that U can take back, newest last.
struct RunChange {
  JournalEntry Entry;
  int RecordBase = 0;  // of the record it was made in
};

// The journal as one run uses it, owned by the program's start-up inside the loop state.
struct RunJournal {
  std::string Program;                  // the command's name, "kvq-ace"
  std::string DataName;                 // the data file as the program names it, "ACE.DAT"
  std::string RecordWord;               // "pilot" or "entry"
  RecordLabeler RecordLabel = nullptr;  // the program's labels; nullptr: the word and number
  bool CreatedTold = false;             // the notice of a created data file was shown
  bool FailureNoted = false;  // a failure to write the journal is noted for the end of the run
  std::vector<RunChange> Changes;
};

// How a run names record number record with name: as RecordCalled does with the program's label,
// or by the record word and number where the run has no labels ("pilot 7").
std::string RecordCalledIn(const RunJournal& journal, int record, std::string_view name);

}  // namespace core
