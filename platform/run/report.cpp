// The error report (the message, the module and the step's address, the key prompt) and the
// exit notes written to standard error once the terminal is given back.
#include "platform/run/report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/devices/console.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/lines_below.h"
#include "platform/devices/present.h"
#include "platform/devices/speaker.h"
#include "platform/run/ending_signals.h"
#include "platform/run/escape.h"
#include "platform/run/program_exit.h"

namespace platform {
namespace {

// What a run leaves for the report and the exit notes; ResetReport empties it.
struct ReportState {
  std::string line;     // the report's message line as written, or empty
  std::string message;  // the message alone, for the exit notes
  FailureCause cause;
  std::vector<std::string> createdFiles;  // data files created empty, in order
  bool reporting = false;                 // Fail is showing the report
  std::vector<std::string> notes;         // more lines for standard error at the end
  bool silent = false;  // no screen and no prompt: only the exit notes tell (RunWithoutScreen)
};

// Chosen once by the program; ResetReport keeps them.
std::string moduleName = "        ";
std::string startFolder;  // the current folder as named when the program started, or empty
ReportState report;

std::string HexWord(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

// Writes text and blanks to the end of its row, so that nothing older runs on from it; the
// cursor stays right after the text.
void WriteClearingRow(std::string_view text) {
  WriteText(text);
  const int row = Console().row;
  const int column = Console().column;
  if (column > kColumns) return;
  WriteText(std::string(static_cast<std::size_t>(kColumns + 1 - column), ' '));
  SetCursor(row, column);
}

// Empties the type-ahead, then waits for one key and drops it (it is not shown). A paste is no
// key.
void AwaitAnyKey() {
  while (ReadKey() == kKeysDropped) {
  }
}

}  // namespace

void SetModuleName(std::string_view name) {
  moduleName = std::string(name.substr(0, 8));
  moduleName.resize(8, ' ');
}

const std::string& LastReportLine() {
  return report.line;
}

bool Reporting() {
  return report.reporting;
}

void SetReportSilent(bool silent) {
  report.silent = silent;
}

void RememberStartFolder() {
  if (char* path = getcwd(nullptr, 0)) {
    startFolder = path;
    std::free(path);
  }
}

void Fail(std::string_view message, std::uint16_t segment, std::uint16_t offset,
          const FailureCause& cause) {
  EndCritical();
  struct Reporting {
    Reporting() { report.reporting = true; }
    ~Reporting() { report.reporting = false; }
  } scope;
  report.line = std::string(message) + " in module " + moduleName + " at address " +
                HexWord(segment) + ":" + HexWord(offset);
  report.message = std::string(message);
  report.cause = cause;
  SetLinesBelowScreen({}, {});  // no facts of before the failure stay below the report
  if (report.silent) throw ProgramExit{1};
  const bool onScreen = Console().textMode && ScreenActive();
  if (onScreen) {
    // Row 25 lies outside the text area: a line end there does not scroll, so each line of the
    // report would overwrite the one before. From there the report starts as from row 24.
    if (Console().row > kScrollRows) SetCursor(kScrollRows, 1);
    WriteLine("");
    WriteClearingRow(report.line);
    WriteLine("");
  } else {
    std::printf("\n%s\n", report.line.c_str());
    std::fflush(stdout);
  }
  if (Interactive()) {
    const char* prompt = "Hit any key to return to system";
    if (onScreen) {
      WriteClearingRow("");
      WriteLine("");
      WriteClearingRow(prompt);
    } else {
      std::printf("\n%s", prompt);
      std::fflush(stdout);
    }
    Pause(0.5);
    AwaitAnyKey();
    if (onScreen) {
      WriteLine("");
    } else {
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  // A failure ends with status 1, so that it cannot be taken for success.
  Exit(1);
}

void NoteCreatedFile(std::string_view name) {
  report.createdFiles.emplace_back(name);
}

bool CreatedAnyFile() {
  return !report.createdFiles.empty();
}

void NoteAtExit(std::string_view line) {
  report.notes.emplace_back(line);
}

std::string ExitNotes(std::string_view program, std::string_view folder) {
  // Every name here comes from outside (the command's name, the folder, the file as found, the
  // system's reason) and could hold bytes that act on the terminal.
  const std::string name = EscapeForTerminal(program);
  const std::string in = " in " + EscapeForTerminal(folder);
  std::string notes;
  if (!report.line.empty()) {
    notes += report.line + "\n";
    notes += name + ": ";
    if (!report.cause.file.empty()) notes += EscapeForTerminal(report.cause.file) + ": ";
    notes += report.message;
    if (!report.cause.reason.empty()) notes += " (" + EscapeForTerminal(report.cause.reason) + ")";
    notes += in + "\n";
  }
  for (const std::string& created : report.createdFiles) {
    notes += name;
    notes += ": created " + EscapeForTerminal(created);
    notes += in + "; it was not there\n";
  }
  for (const std::string& note : report.notes) notes += note;
  return notes;
}

void WriteExitNotes() {
  // The folder as it was named at the start: by the end it may be gone or renamed.
  const std::string folder = startFolder.empty() ? "the current folder" : startFolder;
  const std::string notes = ExitNotes(program_invocation_short_name, folder);
  if (!notes.empty()) {
    std::fflush(stdout);
    std::fputs(notes.c_str(), stderr);
    std::fflush(stderr);
  }
}

void ResetReport() {
  report = ReportState{};
}

}  // namespace platform
