/*
 * Reads the command line against one table of options, then either runs the command it asks for or
 * lets the editor start. ReadRequest matches each argument, checks its value and gathers the
 * findings in a Reading; AnswerArguments acts on the result. Nothing is printed or run until the
 * whole line has been read, because a later argument can change the outcome. An unreadable
 * argument outranks a request for help or version, which in turn outranks a conflict between
 * options.
 */
#include "core/arguments.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/compare.h"
#include "core/help_text.h"
#include "core/history.h"
#include "core/standard_output.h"
#include "core/table_export.h"
#include "core/table_import.h"
#include "platform/run/escape.h"

namespace core {
namespace {

// The most changes one --undo=N takes back.
constexpr int kUndoLimit = 100000;

// N of "--undo=N": 1 to kUndoLimit in decimal digits; 0 for anything else.
int UndoCount(std::string_view digits) {
  // Six digits reach 999999 at most, so the sum below cannot overflow an int. Leading zeros count
  // as digits: "000005" is 5, but "0000005" is refused.
  if (digits.empty() || digits.size() > 6) return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // 100001 to 999999 pass the digit checks and are refused here; "0" gives 0 by itself, so it is
  // refused too.
  return n <= kUndoLimit ? n : 0;
}

// Declared ahead because AnswerHelp needs it, while its definition walks kOptions, which in turn
// names AnswerHelp.
std::string UsageLine(const ProgramFacts& facts);

int AnswerHelp(const ProgramFacts& facts, std::string_view, bool) {
  return WriteStdout(facts, HelpText(facts, UsageLine(facts)));
}
int AnswerVersion(const ProgramFacts& facts, std::string_view, bool) {
  return WriteStdout(facts, std::string(facts.Name) + " " + std::string(facts.Version) + "\n");
}

// The options in the order the usage line names them. A new action is one more row here with
// the function that runs it.
constexpr OptionRow kOptions[] = {
    {.Long = "--read-only", .Short = "-R", .Kind = OptionKind::kReadOnly, .Usage = "-R"},
    {.Long = "--history",
     .Usage = "--history",
     .Run = [](const ProgramFacts& facts, std::string_view, bool) { return PrintHistory(facts); }},
    {.Long = "--undo",
     .Value = OptionValue::kOptional,
     .Usage = "--undo[=N]",
     .Writes = true,
     .Accepts = [](std::string_view value) { return UndoCount(value) > 0; },
     .ValueRule = "N is a whole number from 1 to 100000",
     .Run = [](const ProgramFacts& facts, std::string_view value,
               bool) { return UndoAfterRun(facts, value.empty() ? 1 : UndoCount(value)); }},
    {.Long = "--descriptions",
     .Value = OptionValue::kOptional,
     .Usage = "--descriptions[=all]",
     .Accepts = [](std::string_view value) { return value == "all"; },
     .ValueRule = "give --descriptions=all for every offset",
     .Run = [](const ProgramFacts& facts, std::string_view value,
               bool) { return facts.CheckDescriptions(value == "all"); }},
    {.Long = "--compare",
     .Value = OptionValue::kRequired,
     .Usage = "--compare OTHER",
     .ValueRule = "a file name",
     .Run = [](const ProgramFacts& facts, std::string_view value,
               bool) { return PrintComparison(facts, std::string(value)); }},
    {.Long = "--export",
     .Value = OptionValue::kOptional,
     .Usage = "--export[=all]",
     .Accepts = [](std::string_view value) { return value == "all"; },
     .ValueRule = "give --export=all for every offset",
     .Run = [](const ProgramFacts& facts, std::string_view value,
               bool) { return PrintExport(facts, value == "all"); }},
    // With -R the import lists what it would change and writes nothing, so -R goes with it.
    {.Long = "--import",
     .Value = OptionValue::kRequired,
     .Usage = "--import FILE [-R]",
     .ValueRule = "a file name",
     .Run = [](const ProgramFacts& facts, std::string_view value,
               bool readOnly) { return RunImport(facts, std::string(value), readOnly); }},
    {.Long = "--help",
     .Short = "-h",
     .Kind = OptionKind::kAnswer,
     .Usage = "-h",
     .Run = AnswerHelp},
    {.Long = "--version",
     .Short = "-V",
     .Kind = OptionKind::kAnswer,
     .Usage = "-V",
     .Run = AnswerVersion},
};

// One argument read against the table.
struct ReadArgument {
  const OptionRow* row = nullptr;  // nullptr: it names no option
  std::string_view value;
  bool hasValue = false;
};

// Finds the row an argument names, either exactly or as the long name followed by "=" and a value.
// The value is a view into the argument, so nothing is copied.
ReadArgument Match(std::span<const OptionRow> table, std::string_view argument) {
  for (const OptionRow& row : table) {
    // Without the test for an empty Short, an empty argument would match the first row that has no
    // short name.
    if (argument == row.Long || (!row.Short.empty() && argument == row.Short))
      return {&row, {}, false};
    // The size test keeps the index in range, and the "=" test keeps "--undoing" from passing as
    // --undo. "--undo=" does match, with an empty value that UndoCount then refuses.
    if (row.Value != OptionValue::kNone && argument.starts_with(row.Long) &&
        argument.size() > row.Long.size() && argument[row.Long.size()] == '=') {
      return {&row, argument.substr(row.Long.size() + 1), true};
    }
  }
  return {};
}

// The quotes show where the argument begins and ends, so an empty one or blanks at its edges can
// be seen in the message.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += platform::EscapeForTerminal(text);
  quoted += '\'';
  return quoted;
}

std::string Shown(std::string_view argument) {
  return platform::EscapeForTerminal(argument);
}

// What the reading of a command line has found so far.
struct Reading {
  ParsedRequest request;
  // Rows are told apart by address, so the long and the short name of an option count as one.
  std::vector<std::pair<const OptionRow*, std::string_view>> seen;  // each row's first argument
  std::string_view readOnly;                                        // the -R argument as given
  std::string_view action;  // the action's argument as given
  std::string conflict;     // the first conflict found
};

// The first argument that cannot be read is the one reported.
void Unreadable(Reading& reading, std::string error) {
  if (reading.request.Unreadable) return;
  reading.request.Unreadable = true;
  reading.request.Error = std::move(error);
}

// Kept apart from the request's Error until the whole line is read, since an unreadable argument
// or an answer takes precedence over it.
void Conflict(Reading& reading, std::string text) {
  if (reading.conflict.empty()) reading.conflict = std::move(text);
}

// Notes an option read with its value: what it asks for, or that it conflicts.
void Take(Reading& reading, const OptionRow& row, std::string_view argument,
          std::string_view value) {
  for (const auto& [seenRow, first] : reading.seen) {
    if (seenRow != &row) continue;
    // "-R -R" is reported as given twice, "-R --read-only" as the same option. "--undo=2 --undo=3"
    // also gets the second wording, because the arguments differ as text.
    Conflict(reading, first == argument ? Shown(argument) + " is given twice: give it once"
                                        : Shown(first) + " and " + Shown(argument) +
                                              " are the same option: give it once");
    // A repeated option has no further effect: the value taken first stands.
    return;
  }
  reading.seen.emplace_back(&row, argument);
  ParsedRequest& request = reading.request;
  switch (row.Kind) {
    case OptionKind::kAnswer:
      // The first answer wins without a conflict: "-h -V" prints the help.
      if (request.Answer == nullptr) request.Answer = &row;
      break;
    case OptionKind::kReadOnly:
      request.ReadOnly = true;
      reading.readOnly = argument;
      break;
    case OptionKind::kAction:
      if (request.Action != nullptr) {
        Conflict(reading, Shown(reading.action) + " and " + Shown(argument) +
                              " cannot go together: give one of them");
        break;
      }
      request.Action = &row;
      request.Value = value;
      reading.action = argument;
      break;
  }
}

// "usage: kvq-ace [-R | --history | ...]", the forms in table order, wrapped within 80 columns.
std::string UsageLine(const ProgramFacts& facts) {
  const std::string start = "usage: " + std::string(facts.Name) + " [";
  std::string text = start;
  std::size_t lineStart = 0;
  for (const OptionRow& row : kOptions) {
    // Nothing has been added yet, so this form follows the bracket without a bar.
    const bool first = text.size() == start.size();
    std::string form = (first ? "" : " | ") + std::string(row.Usage);
    // The spare column is for the closing bracket. A line that passes holds at most 78 columns, so
    // the " |" of a later wrap still ends within 80. For kvq-ace the first line reaches 66 columns
    // with --descriptions[=all]; " | --compare OTHER" would need 18 more, so it wraps.
    if (text.size() - lineStart + form.size() + 1 > 79) {
      text += " |\n";
      lineStart = text.size();
      text += std::string(std::string_view("usage: ").size(), ' ');
      // The bar already stands at the end of the line before, so the form goes in without one.
      form = std::string(row.Usage);
    }
    text += form;
  }
  return text + "]\n";
}

}  // namespace

// The request points into table and argv, so both must outlive it. Reading goes on after an error,
// though only the first one is kept.
ParsedRequest ReadRequest(std::span<const OptionRow> table, int argc, const char* const* argv,
                          const ProgramFacts& facts) {
  Reading reading;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    ReadArgument read = Match(table, argument);
    if (read.row == nullptr) {
      Unreadable(reading, "unexpected argument " + Quoted(argument) +
                              "; run it without arguments in the folder that holds " +
                              std::string(facts.DataFile));
      continue;
    }
    const OptionRow& row = *read.row;
    // The value may be the next argument, whatever it looks like: "--compare -R" takes "-R" as the
    // file name.
    if (row.Value == OptionValue::kRequired && !read.hasValue) {
      if (k + 1 == argc) {
        Unreadable(reading, std::string(row.Long) + " needs " +
                                std::string(row.ValueRule.empty() ? "a value" : row.ValueRule) +
                                " after it");
        continue;
      }
      // Moving k on here keeps the loop from reading the value as an option of its own.
      read.value = argv[++k];
      read.hasValue = true;
    }
    // Only a value actually given is checked, so a bare "--undo" passes and later counts as 1.
    if (read.hasValue && row.Accepts != nullptr && !row.Accepts(read.value)) {
      Unreadable(reading, std::string(row.Long) + " does not take " + Quoted(read.value) + ": " +
                              std::string(row.ValueRule));
      continue;
    }
    Take(reading, row, argument, read.value);
  }
  ParsedRequest& request = reading.request;
  // Tested after the loop because -R may stand before or after the action. A conflict noted
  // earlier is the one that stays.
  if (request.ReadOnly && request.Action != nullptr && request.Action->Writes) {
    Conflict(reading, Shown(reading.readOnly) + " writes nothing, so it cannot go with " +
                          Shown(reading.action));
  }
  // "--history --undo -h" therefore still prints the help, while an unreadable argument beside -h
  // is an error.
  if (!request.Unreadable && request.Answer == nullptr) request.Error = reading.conflict;
  return request;
}

std::span<const OptionRow> ProgramOptions() {
  return kOptions;
}

std::optional<int> AnswerArguments(int argc, const char* const* argv, const ProgramFacts& facts,
                                   RunOptions& options) {
  const ParsedRequest request = ReadRequest(kOptions, argc, argv, facts);
  if (!request.Error.empty()) {
    // The message goes to stderr, which leaves standard output to what the commands print.
    std::fputs((std::string(facts.Name) + ": " + request.Error + "\n" + UsageLine(facts)).c_str(),
               stderr);
    return 2;
  }
  // Answers come before actions: "--history -h" prints the help and no history.
  if (request.Answer != nullptr) return request.Answer->Run(facts, {}, false);
  if (request.Action != nullptr) {
    return request.Action->Run(facts, request.Value, request.ReadOnly);
  }
  // Reached only when the editor is to start; on the other paths options keeps what the caller put
  // in it.
  options.ReadOnly = request.ReadOnly;
  return std::nullopt;
}

}  // namespace core
