// Program end, the error report, and the signals that end the program.
#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Thrown to unwind to RunProgram; nothing else catches it.
struct ProgramExit {
  int status;
};

// The 8-character module name shown in the error report ("KVQ-ACE ", "TZROSTER").
void SetModuleName(std::string_view name);

// Ends the program with exit status 0; the screen keeps what it shows.
[[noreturn]] void EndProgram();

// What a report is about, for the line on standard error after the terminal is given back: the
// file as it was resolved (empty when none) and the system's reason.
struct FailureCause {
  std::string file;
  std::string reason;
};

// Ends the program with the error report: a line end, the message, " in module ", the module
// name, " at address SSSS:OOOO", a line end, and at an interactive console the key prompt. Each
// row the report writes on is cleared to its end. The address identifies the failing step. The
// exit status is 1.
[[noreturn]] void Fail(std::string_view message, std::uint16_t segment, std::uint16_t offset,
                       const FailureCause& cause = {});

// The report's message line as last written ("File not found in module ..."), or empty.
const std::string& LastReportLine();

// Records that a data file the program needed was not there and has been created empty.
void NoteCreatedFile(std::string_view name);

// Whether a data file has been created empty during this run.
bool CreatedAnyFile();

// One more line (with its line end) for standard error once the terminal is given back.
void NoteAtExit(std::string_view line);

// What the program says on standard error once the terminal is given back: the report line and
// the line that names the file, the reason and the folder; then each file created during the
// run. program is the command's name ("kvq-ace"), folder the current directory.
std::string ExitNotes(std::string_view program, std::string_view folder);

// Alt-Q: clears rows 1 to 24 and the lines below the screen and ends the program with status 0.
// The editor calls it for its Alt-Q token, the terminal host while the terminal is too small;
// during the error report it ends with the report's status 1.
[[noreturn]] void QuitWithAltQ();

// The signals whose default action ends the process and that are no crash. The terminal host
// gives the terminal back on each and ends with status 128 + the signal.
sigset_t EndingSignals();

// Marks a step that an ending signal must not cut short (a byte written and synced): those
// signals wait until EndCritical. Fail ends the section first, so the report never holds them.
void BeginCritical();
void EndCritical();

// Writes ExitNotes for this program to standard error, once the terminal is given back; the
// folder is named as RunProgram found it at the start, even when it is gone or renamed since.
void WriteExitNotes();

// Remembers the current folder, runs a program's start-up until it ends, gives the terminal back,
// writes the exit notes to standard error and returns the exit status.
int RunProgram(void (*start)());

// Remembers the current folder, then runs a task that needs no terminal (a check of a file): an
// error report ends it with status 1 and shows nothing and asks for no key; the caller writes the
// exit notes (WriteExitNotes). Returns the status, 0 when the task returns.
int RunWithoutScreen(const std::function<void()>& run);

}  // namespace platform
