// Program end, the error report, and the signals that end the program.
#pragma once

#include <signal.h>

#include <cstdint>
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

// Ends the program with the error report: a line end, the message, " in module ", the module
// name, " at address SSSS:OOOO", a line end, and at an interactive console the key prompt. Each
// row the report writes on is cleared to its end. The address identifies the failing step. The
// exit status is 1.
[[noreturn]] void Fail(std::string_view message, std::uint16_t segment, std::uint16_t offset);

// The report's message line as last written ("File not found in module ..."), or empty.
const std::string& LastReportLine();

// Alt-Q where the editor cannot see it (while the terminal is too small): ends the program as
// Alt-Q does in the editor, text area cleared and status 0; during the error report it ends with
// the report's status 1.
[[noreturn]] void QuitWithAltQ();

// The signals whose default action ends the process and that are no crash. The terminal host
// gives the terminal back on each and ends with status 128 + the signal.
sigset_t EndingSignals();

// Marks a step that an ending signal must not cut short (a byte written and synced): those
// signals wait until EndCritical. Fail ends the section first, so the report never holds them.
void BeginCritical();
void EndCritical();

// Runs a program's start-up until it ends; returns the exit status.
int RunProgram(void (*start)());

}  // namespace platform
