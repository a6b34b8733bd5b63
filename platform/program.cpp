#include "platform/program.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace platform {
namespace {

std::string moduleName = "        ";
std::string reportLine;

std::string HexWord(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

// Empties the type-ahead, then waits for one key and drops it (it is not shown).
void AwaitAnyKey() {
  while (!PollKey().empty()) {
  }
  WaitForKey();
  PollKey();
}

}  // namespace

void SetModuleName(std::string_view name) {
  moduleName = std::string(name.substr(0, 8));
  moduleName.resize(8, ' ');
}

void EndProgram() {
  throw ProgramExit{0};
}

const std::string& LastReportLine() {
  return reportLine;
}

void Fail(std::string_view message, std::uint16_t segment, std::uint16_t offset) {
  reportLine = std::string(message) + " in module " + moduleName + " at address " +
               HexWord(segment) + ":" + HexWord(offset);
  const bool onScreen = Console().textMode && HostScreenActive();
  if (onScreen) {
    WriteLine("");
    WriteLine(reportLine);
  } else {
    std::printf("\n%s\n", reportLine.c_str());
    std::fflush(stdout);
  }
  if (HostInteractive()) {
    const char* prompt = "Hit any key to return to system";
    if (onScreen) {
      WriteLine("");
      WriteText(prompt);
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
  // The original ended with status 0 here; a failure must not look like success.
  throw ProgramExit{1};
}

int RunProgram(void (*start)()) {
  int status = 0;
  try {
    start();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  HostShutdown(status);
  return status;
}

}  // namespace platform
