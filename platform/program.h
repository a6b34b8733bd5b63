// Program end and the error report.
#pragma once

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
// name, " at address SSSS:OOOO", a line end, and at an interactive console the key prompt. The
// address identifies the failing step. The exit status is 1.
[[noreturn]] void Fail(std::string_view message, std::uint16_t segment, std::uint16_t offset);

// The report's message line as last written ("File not found in module ..."), or empty.
const std::string& LastReportLine();

// Runs a program's start-up until it ends; returns the exit status.
int RunProgram(void (*start)());

}  // namespace platform
