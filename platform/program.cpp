// Running a program: the start-up run until it ends, and the ways it ends.
#include "platform/program.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/console.h"
#include "platform/lines_below.h"
#include "platform/present.h"
#include "platform/state.h"

namespace platform {
namespace {

ReportState& report = platformState.run.report;

void RememberStartFolder() {
  if (char* path = getcwd(nullptr, 0)) {
    platformState.startFolder = path;
    std::free(path);
  }
}

}  // namespace

void EndProgram() {
  Exit(0);
}

void QuitWithAltQ() {
  if (report.reporting) Exit(1);
  ClearText();
  SetLinesBelowScreen({}, {});  // the last frame keeps no stale file details below the screen
  EndProgram();
}

int RunWithoutScreen(const std::function<void()>& run) {
  RememberStartFolder();
  report.silent = true;
  int status = 0;
  try {
    run();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  report.silent = false;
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
