// Running a program: the start-up run until it ends, and the ways it ends.
#include "platform/run/program.h"

#include "platform/devices/console.h"
#include "platform/devices/lines_below.h"
#include "platform/devices/present.h"
#include "platform/run/program_exit.h"
#include "platform/run/report.h"

namespace platform {

void EndProgram() {
  Exit(0);
}

void QuitWithAltQ() {
  if (Reporting()) Exit(1);
  ClearText();
  SetLinesBelowScreen({}, {});  // the last frame keeps no stale file details below the screen
  EndProgram();
}

int RunWithoutScreen(const std::function<void()>& run) {
  RememberStartFolder();
  SetReportSilent(true);
  int status = 0;
  try {
    run();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  SetReportSilent(false);
  return status;
}

int RunProgram(const std::function<void()>& start) {
  RememberStartFolder();
  BeginHost();
  int status = 0;
  try {
    start();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EndScreen();
  WriteExitNotes();
  return status;
}

}  // namespace platform
