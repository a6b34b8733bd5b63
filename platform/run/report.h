// The error report and the exit notes written to standard error once the terminal is given back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The 8-character module name shown in the error report ("KVQ-ACE ", "TZROSTER").
void SetModuleName(std::string_view name);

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

// Whether Fail is showing the report now (its prompt waits for a key).
bool Reporting();

// While silent (RunWithoutScreen), Fail shows nothing and asks for no key: it ends the task with
// status 1 at once, and only the exit notes tell.
void SetReportSilent(bool silent);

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

// Remembers the current folder as it is named now, for WriteExitNotes (RunProgram and
// RunWithoutScreen call it at the start).
void RememberStartFolder();

// Writes ExitNotes for this program to standard error, once the terminal is given back; the
// folder is named as RememberStartFolder found it, even when it is gone or renamed since.
void WriteExitNotes();

// Back to the state a program starts in: no report, no created files, no notes, not silent. The
// module name and the start folder stay as they are.
void ResetReport();

}  // namespace platform
