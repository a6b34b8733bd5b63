// The command line of both programs: they take -h/--help, -V/--version and --descriptions and
// nothing else, and answer it before anything else happens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/records.h"

namespace core {

// What a program tells about itself on its command line.
struct ProgramFacts {
  std::string_view Name;             // the command, "kvq-ace"
  std::string_view Version;          // the project version, "1.2.0"
  std::string_view Edits;            // "the 93-byte pilot records of ACE.DAT"
  std::string_view DataFile;         // the game file read and written, "ACE.DAT"
  std::string_view DescriptionFile;  // the description file read, "KVQ_ACE.DAT"
  std::string_view Record;           // what the picker loads, "pilot"
  std::string_view PickerLetters;    // letters that jump in the picker, or empty
  // --descriptions: checks the description file and returns the exit status; every offset is
  // listed for --descriptions=all. Every program sets it.
  int (*CheckDescriptions)(bool everyOffset) = nullptr;
  // The records a change may lie in: the file offset of record number n's first byte (n as the
  // list numbers it), or -1 when there is no such record; offsets FirstOffset to RecordLength - 1
  // of a record are the ones the editor writes.
  std::int64_t (*BaseOfRecord)(int record) = nullptr;
  int RecordLength = 0;
  int FirstOffset = 0;
  // --compare, --export, --import: the records of the list and the shown description texts;
  // every program sets them.
  RecordLister ListRecords = nullptr;
  DescriptionReader ReadDescriptions = nullptr;
};

// What the command line asks of the editor that starts.
struct RunOptions {
  bool ReadOnly = false;  // -R, --read-only
};

// Answers the command line before the terminal or any file is touched: -h/--help prints the
// usage text on stdout and -V/--version the version (status 0, or 1 when stdout cannot take
// it); --descriptions runs the program's check of its description file; any other argument is
// reported on stderr with the one-line usage (status 2). Returns nothing when there are no
// arguments and the editor is to start. --history and --undo[=N] are answered here too (see
// undo.h); -R/--read-only sets options.ReadOnly and lets the editor start.
std::optional<int> AnswerArguments(int argc, const char* const* argv, const ProgramFacts& facts,
                                   RunOptions& options);

// Writes text to stdout: 0, or 1 when stdout cannot take it (the reason on stderr; a closed pipe
// ends it quietly).
int WriteStdout(const ProgramFacts& facts, const std::string& text);
// Writes text to stdout and flushes it, with SIGPIPE ignored for the write so that a reader that
// has gone does not end the process. false when not all of it got there; error then holds why.
bool WriteToStdout(const std::string& text, int& error);

}  // namespace core
