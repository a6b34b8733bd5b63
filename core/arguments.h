// The command line of both programs: one table of the options they take (-R/--read-only,
// --history, --undo[=N], --descriptions[=all], --compare OTHER, --export[=all], --import FILE,
// -h/--help, -V/--version), read whole before anything is done, then answered.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/program_facts.h"

namespace core {

// What the command line asks of the editor that starts.
struct RunOptions {
  bool ReadOnly = false;  // -R, --read-only
};

// What one option is.
enum class OptionKind {
  kAnswer,    // -h, -V: answered instead of everything else; the first of them wins
  kAction,    // --history, --undo ...: done instead of the editor, at most one per command line
  kReadOnly,  // -R: nothing is written; refused beside an action that writes
};
// Whether an option takes a value.
enum class OptionValue {
  kNone,      // "--history"
  kOptional,  // "--undo" or "--undo=N"
  kRequired,  // "--name VALUE" or "--name=VALUE"
};

// One row of a command line's option table.
struct OptionRow {
  std::string_view Long = {};   // "--undo"
  std::string_view Short = {};  // "-R", or empty
  OptionValue Value = OptionValue::kNone;
  OptionKind Kind = OptionKind::kAction;
  std::string_view Usage = {};  // as the usage line shows it, "--undo[=N]"
  bool Writes = false;          // the action writes the data file, so -R cannot go with it
  // Whether the option takes this value (never asked for an absent optional one); nullptr: any.
  bool (*Accepts)(std::string_view value) = nullptr;
  std::string_view ValueRule =
      {};  // why a value is refused: "N is a whole number from 1 to 100000"
  // Runs the answer or the action with the value given (empty when none) and whether -R was
  // given; the exit status.
  int (*Run)(const ProgramFacts& facts, std::string_view value, bool readOnly) = nullptr;
};

// The whole command line read against a table, before anything is done.
struct ParsedRequest {
  const OptionRow* Answer = nullptr;  // the first -h or -V
  const OptionRow* Action = nullptr;  // the action; nullptr: the editor
  std::string_view Value;             // the action's value, empty when none
  bool ReadOnly = false;
  // The usage error for stderr, after the program's name and before the usage line, or empty. An
  // argument that cannot be read (unknown, a refused or missing value) is reported even beside -h
  // or -V; two actions, an option given twice and -R beside an action that writes are reported
  // unless -h or -V is there.
  std::string Error;
  bool Unreadable = false;  // Error is about an argument that could not be read
};
ParsedRequest ReadRequest(std::span<const OptionRow> table, int argc, const char* const* argv,
                          const ProgramFacts& facts);

// The options both programs take, in the order the usage line names them.
std::span<const OptionRow> ProgramOptions();

// Answers the command line before the terminal or any file is touched. Every argument is read
// first (ReadRequest over ProgramOptions); then -h/--help prints the usage text on stdout and
// -V/--version the version (status 0, or 1 when stdout cannot take it); a usage error is reported
// on stderr with the one-line usage (status 2); an action (--history, --undo[=N],
// --descriptions[=all], --compare, --export[=all], --import) runs and gives its status. Returns
// nothing when the editor is to start; -R/--read-only sets options.ReadOnly for it.
std::optional<int> AnswerArguments(int argc, const char* const* argv, const ProgramFacts& facts,
                                   RunOptions& options);

}  // namespace core
