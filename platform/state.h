// What the platform layer keeps for the whole process, gathered in one instance: the console that
// is the screen, the system-call seams, the speaker's clock and tone log, the lines below the
// screen, the error report with the files created, and the critical section. Each module reaches
// only its own part and keeps its functions as the interface; only platform/*.cpp include this.
#pragma once

#include <signal.h>
#include <time.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/program.h"
#include "platform/speaker.h"

namespace platform {

struct SpeakerLog {
  double queueEnd = 0;       // when the last queued tone ends, on the speaker clock
  std::vector<Tone> played;  // the most recent tones
  int bells = 0;
};

struct ReportState {
  std::string line;     // the report's message line as written, or empty
  std::string message;  // the message alone, for the exit notes
  FailureCause cause;
  std::vector<std::string> createdFiles;  // data files created empty, in order
  bool reporting = false;                 // Fail is showing the report
  std::vector<std::string> notes;         // more lines for standard error at the end
  bool silent = false;  // no screen and no prompt: only the exit notes tell (RunWithoutScreen)
};

// A case-blind file name as the file layer last resolved it, with what shows it still holds.
struct ResolvedName {
  std::string name;            // as asked for
  std::string path;            // the entry it reached, or the name as given when none matched
  bool found = false;          // an entry matched
  FileIdentity entry;          // that entry itself, links not followed
  FileIdentity folder;         // the current folder it was resolved in
  timespec folderChanged{};    // the folder's last change then
  bool folderSettled = false;  // that change was long enough before the scan to tell it apart
};

// The file facts the inspector shows, kept between looks.
struct KeptFacts {
  std::string name;     // the name looked up
  FileFacts facts;      // what the look found
  double lookedAt = 0;  // when, on the platform's clock
  bool valid = false;   // false: the next ask looks again
};

// What one program run leaves behind; ResetPlatformState empties it.
struct RunState {
  ConsoleState console;
  std::array<std::string, 2> belowLines;
  SpeakerLog speaker;
  ReportState report;
  bool readOnlyData = false;  // -R: data files are opened for reading only, never created
  std::vector<ResolvedName> resolvedNames;  // the few names the file layer resolved, newest last
  KeptFacts keptFacts;
};

struct CriticalSection {
  bool active = false;
  sigset_t maskBefore{};  // the signal mask to restore when it ends
};

struct PlatformState {
  // Chosen once by the program, the host or a test harness; a reset keeps them.
  FileCalls fileCalls = SystemFileCalls();
  SpeakerClock clock = MonotonicClock();
  std::string moduleName = "        ";
  std::string startFolder;  // the current folder as named when the program started, or empty
  CriticalSection critical;
  std::uint64_t lastRowStamp = 0;  // the console's last row stamp; kept so none is given twice
  RunState run;
};

// The one instance.
extern PlatformState platformState;

// Back to the state a program starts in: blank console, no lines below the screen, no tones, bells
// or report, no created files. The seams, the clock, the module name and a critical section that
// is open stay as they are.
void ResetPlatformState();

}  // namespace platform
