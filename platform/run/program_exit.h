// The way a program unwinds to the run that started it.
#pragma once

namespace platform {

// Thrown by the scripted host's Exit and by a report during RunWithoutScreen; RunProgram,
// RunWithoutScreen and RunScripted catch it, nothing else does.
struct ProgramExit {
  int status;
};

}  // namespace platform
