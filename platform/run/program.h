// Running a program and ending it.
#pragma once

#include <functional>

namespace platform {

// Ends the program with exit status 0; the screen keeps what it shows.
[[noreturn]] void EndProgram();

// Alt-Q: clears rows 1 to 24 and the lines below the screen and ends the program with status 0.
// The editor calls it for its Alt-Q token, the terminal host while the terminal is too small;
// during the error report it ends with the report's status 1.
[[noreturn]] void QuitWithAltQ();

// Remembers the current folder, runs a program's start-up until it ends, gives the terminal back,
// writes the exit notes to standard error and returns the exit status.
int RunProgram(const std::function<void()>& start);

// Remembers the current folder, then runs a task that needs no terminal (a check of a file): an
// error report ends it with status 1 and shows nothing and asks for no key; the caller writes the
// exit notes (WriteExitNotes). Returns the status, 0 when the task returns.
int RunWithoutScreen(const std::function<void()>& run);

}  // namespace platform
