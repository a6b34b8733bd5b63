// What the command line's answers and the actions after the run write for the user: text on
// standard output, and lines on standard error that start with the program's name.
#pragma once

#include <string>

#include "core/program_facts.h"

namespace core {

// Writes text to stdout: 0, or 1 when stdout cannot take it (the reason on stderr; a closed pipe
// ends it quietly).
int WriteStdout(const ProgramFacts& facts, const std::string& text);
// Writes text to stdout and flushes it, with SIGPIPE ignored for the write so that a reader that
// has gone does not end the process. false when not all of it got there; error then holds why.
bool WriteToStdout(const std::string& text, int& error);

// "kvq-ace: " and text on standard error, with a line end.
void TellOnStderr(const ProgramFacts& facts, const std::string& text);

}  // namespace core
