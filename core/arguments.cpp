#include "core/arguments.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/compare.h"
#include "core/table_export.h"
#include "core/table_import.h"
#include "core/undo.h"
#include "platform/escape.h"

namespace core {
namespace {

enum class Request {
  kHelp,
  kVersion,
  kHistory,
  kUndo,
  kReadOnly,
  kDescriptions,
  kCompare,
  kExport,
  kImport,
  kUnexpected
};

// The most changes one --undo=N takes back.
constexpr int kUndoLimit = 100000;

// N of "--undo=N": 1 to kUndoLimit in decimal digits; 0 for anything else.
int UndoCount(std::string_view digits) {
  if (digits.empty() || digits.size() > 6) return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kUndoLimit ? n : 0;
}

Request Classify(std::string_view argument) {
  if (argument == "-h" || argument == "--help") return Request::kHelp;
  if (argument == "-V" || argument == "--version") return Request::kVersion;
  if (argument == "--history") return Request::kHistory;
  if (argument == "--undo") return Request::kUndo;
  if (argument.starts_with("--undo=") && UndoCount(argument.substr(7)) > 0) return Request::kUndo;
  if (argument == "-R" || argument == "--read-only") return Request::kReadOnly;
  if (argument == "--descriptions" || argument == "--descriptions=all") {
    return Request::kDescriptions;
  }
  if (argument == "--compare") return Request::kCompare;
  if (argument == "--export" || argument == "--export=all") return Request::kExport;
  if (argument == "--import") return Request::kImport;
  return Request::kUnexpected;
}

std::string UsageLine(const ProgramFacts& facts) {
  return "usage: " + std::string(facts.Name) +
         " [-R | --history | --undo[=N] | --descriptions |\n"
         "       --compare OTHER | --export[=all] | --import FILE [-R] | -h | -V]\n";
}

// The keys in one table; the column widths keep every line within 80 columns.
std::string KeyTable(const ProgramFacts& facts) {
  struct Row {
    const char* key;
    const char* grid;
    const char* entry;
    std::string picker;
  };
  const std::string record(facts.Record);
  const Row rows[] = {
      {"key", "in the grid", "in value entry", "in the list"},
      {"arrows", "move the cursor", "move, write nothing", "move the marker"},
      {"8 2 4 6", "like the arrows", "", "like the arrows"},
      {"Enter", "start value entry", "write 2 digits, move on", "load the " + record},
      {"0-9 A-F", "", "type the new value", ""},
      {"Tab Shift-Tab", "", "next, previous byte", ""},
      {"Backspace", "", "remove the last digit", ""},
      {"Esc", "", "leave value entry", "back to the " + record},
      {"L", "open the list", "", ""},
      {"U", "undo a change", "", ""},
      {"Alt-Q", "quit", "", "quit"},
  };
  std::string text;
  char line[128];
  for (const Row& row : rows) {
    std::snprintf(line, sizeof line, "  %-13s  %-17s  %-23s  %s", row.key, row.grid, row.entry,
                  row.picker.c_str());
    std::string trimmed = line;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    text += trimmed + "\n";
  }
  if (!facts.PickerLetters.empty()) {
    text += "  In the list the letters " + std::string(facts.PickerLetters) + " jump to a " +
            record + ".\n";
  }
  text += "  Esc in the list goes back to the " + record +
          " loaded before; in the first list,\n"
          "  before any " +
          record + " is loaded, it does nothing.\n";
  return text;
}

std::string HelpText(const ProgramFacts& facts) {
  const std::string name(facts.Name);
  const std::string data(facts.DataFile);
  const std::string descriptions(facts.DescriptionFile);
  return name + " " + std::string(facts.Version) + ": full-screen byte editor for " +
         std::string(facts.Edits) + "\n\n" + UsageLine(facts) +
         "\n"
         "Run it without arguments in the folder that holds the game files.\n"
         "It reads the description file " +
         descriptions + " there and reads and writes\n" + data +
         ", which is created empty when it is missing. Every accepted byte\n"
         "is written at once: there is no save step. The terminal must be at least\n"
         "80 columns by 24 rows.\n\n"
         "Each change is first written to a journal in $XDG_STATE_HOME/kvq-editors\n"
         "(else ~/.local/state/kvq-editors). U in the grid takes back this run's changes,\n"
         "newest first.\n\n"
         "  -R, --read-only  open the data file for reading only; nothing is written\n"
         "  --history        list the journal's changes to " +
         data + " in this folder\n" +
         "  --undo[=N]       take back the newest change (N changes) not yet taken back\n" +
         "  --compare OTHER  list each byte that differs between " + data +
         " and OTHER;\n"
         "                   status 0 when equal, 1 when they differ, 2 when unreadable\n"
         "  --export[=all]   the records as CSV on stdout: a column per offset that the\n"
         "                   description file names (=all: every offset), in decimal\n"
         "  --import FILE    write the values of such a CSV table into " +
         data +
         "\n"
         "                   (with -R: list the changes as --history does, write nothing)\n\n" +
         "--descriptions reads " + descriptions +
         " as the editor does and prints the text of each\n"
         "offset it names (of every offset with --descriptions=all), then a line for\n"
         "each item the editor reads otherwise than a person may.\n\n" +
         KeyTable(facts) +
         "\n"
         "Exit status: 0 after Alt-Q, 1 after an error report, 2 for a wrong argument or\n"
         "without an interactive terminal, 128+N when ended by signal N.\n\n"
         "More in: man " +
         name + "\n";
}

// Writes text to stdout; a full disk or a closed pipe makes the status 1, not a silent 0. A reader
// that has gone (a pipe closed early) ends it quietly with that status.
int WriteOut(const ProgramFacts& facts, const std::string& text) {
  int reason = 0;
  if (WriteToStdout(text, reason)) return 0;
  if (reason != EPIPE) {
    std::fprintf(stderr, "%s: write error: %s\n", std::string(facts.Name).c_str(),
                 platform::EscapeForTerminal(std::strerror(reason)).c_str());
  }
  return 1;
}

}  // namespace

bool WriteToStdout(const std::string& text, int& error) {
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &before);
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = std::fflush(stdout) == 0;
  error = errno;
  sigaction(SIGPIPE, &before, nullptr);
  return written && flushed;
}

int WriteStdout(const ProgramFacts& facts, const std::string& text) {
  return WriteOut(facts, text);
}

std::optional<int> AnswerArguments(int argc, const char* const* argv, const ProgramFacts& facts,
                                   RunOptions& options) {
  if (argc < 2) return std::nullopt;
  // A wrong argument anywhere wins, so that "--help somefile" does not pass unnoticed. --compare
  // and --import take the argument after them as their file.
  bool readOnly = false;
  for (int k = 1; k < argc; ++k) {
    const Request request = Classify(argv[k]);
    readOnly = readOnly || request == Request::kReadOnly;
    if ((request == Request::kCompare || request == Request::kImport) && k + 1 == argc) {
      std::fputs((std::string(facts.Name) + ": " + argv[k] + " needs a file name after it\n" +
                  UsageLine(facts))
                     .c_str(),
                 stderr);
      return 2;
    }
    if (request == Request::kCompare || request == Request::kImport) ++k;
    if (request == Request::kUnexpected) {
      const std::string report = std::string(facts.Name) + ": unexpected argument '" +
                                 platform::EscapeForTerminal(argv[k]) +
                                 "'; run it without arguments in the folder that holds " +
                                 std::string(facts.DataFile) + "\n" + UsageLine(facts);
      std::fputs(report.c_str(), stderr);
      return 2;
    }
  }
  // -R goes with starting the editor; the first other argument says what else to do.
  int first = 1;
  while (first < argc && Classify(argv[first]) == Request::kReadOnly) ++first;
  if (first == argc) {
    options.ReadOnly = true;
    return std::nullopt;
  }
  const std::string_view request = argv[first];
  switch (Classify(request)) {
    case Request::kHelp: return WriteOut(facts, HelpText(facts));
    case Request::kHistory: return PrintHistory(facts);
    case Request::kDescriptions: return facts.CheckDescriptions(request == "--descriptions=all");
    case Request::kCompare: return PrintComparison(facts, argv[first + 1]);
    case Request::kExport: return PrintExport(facts, request == "--export=all");
    case Request::kImport: return RunImport(facts, argv[first + 1], readOnly);
    case Request::kUndo:
      if (first > 1) {
        std::fputs((std::string(facts.Name) + ": -R writes nothing, so it cannot go with " +
                    std::string(request) + "\n" + UsageLine(facts))
                       .c_str(),
                   stderr);
        return 2;
      }
      return UndoAfterRun(facts, request == "--undo" ? 1 : UndoCount(request.substr(7)));
    default:
      return WriteOut(facts, std::string(facts.Name) + " " + std::string(facts.Version) + "\n");
  }
}

}  // namespace core
