#include <deque>
#include <variant>

#include "platform/devices/console.h"
#include "platform/devices/lines_below.h"
#include "platform/devices/present.h"
#include "platform/devices/speaker.h"
#include "platform/files/byte_files.h"
#include "platform/files/file_facts.h"
#include "platform/files/file_names.h"
#include "platform/run/program_exit.h"
#include "platform/run/report.h"
#include "platform/script/script.h"

namespace platform {
namespace {

using Press = std::variant<PcKey, std::function<void()>>;

// Everything the scripted host keeps; ScriptReset starts it afresh.
struct ScriptState {
  std::deque<Press> script;     // presses and actions not yet delivered
  std::deque<PcKey> typeAhead;  // keys waiting when ReadKey is called
  bool screenActive = false;
  ConsoleState shown;  // the console as last presented
  bool interactive = false;
  int rowsBelow = 0;
  double fakeNow = 0;  // seconds on the fake speaker clock
};

ScriptState host;

double FakeNow() {
  return host.fakeNow;
}
// Returns at once and never turns time back: at 1.5, a wait until 2.0 sets the clock to 2.0, one
// until 1.0 changes nothing.
void FakeSleepUntil(double seconds) {
  if (seconds > host.fakeNow) host.fakeNow = seconds;
}

}  // namespace

void BeginHost() {}

void StartScreen() {
  host.screenActive = true;
}
bool ScreenActive() {
  return host.screenActive;
}

void PresentFrame() {
  host.shown = Console();
}

PcKey ReadKey(CursorKeys /*cursorKeys*/) {
  host.typeAhead.clear();
  PresentFrame();
  while (host.typeAhead.empty()) {
    if (host.script.empty()) throw script::ScriptExhausted{};
    Press press = std::move(host.script.front());
    host.script.pop_front();
    if (auto* key = std::get_if<PcKey>(&press)) {
      host.typeAhead.push_back(*key);
    } else {
      std::get<std::function<void()>>(press)();
    }
  }
  const PcKey key = host.typeAhead.front();
  host.typeAhead.pop_front();
  return key;
}

void RingBell() {}
bool Interactive() {
  return host.interactive;
}
void EndScreen() {
  host.screenActive = false;
}
// A test runs the program inside RunScripted, which catches this.
void Exit(int status) {
  throw ProgramExit{status};
}
int RowsBelowScreen() {
  return host.rowsBelow;
}

namespace script {

void ScriptReset() {
  host = ScriptState{};
  // Each platform module back to the state a program starts in. What a program or a harness
  // chooses once stays: the file calls, the module name, the start folder, an open critical
  // section and the console's row stamps.
  ResetConsole();
  SetLinesBelowScreen({}, {});
  ResetSpeaker();
  ResetReport();
  SetReadOnlyData(false);
  ForgetResolvedNames();
  ForgetFileFacts();
  SetSpeakerClock({FakeNow, FakeSleepUntil});
}

void ScriptKey(char key) {
  host.script.emplace_back(CharKey(key));
}

void ScriptKeys(std::string_view keys) {
  for (char key : keys) ScriptKey(key);
}

void ScriptExtended(int code) {
  host.script.emplace_back(ExtendedKey(code));
}

void ScriptAction(std::function<void()> action) {
  host.script.emplace_back(std::move(action));
}

void ScriptTypeAhead(std::string_view keys) {
  for (char key : keys) host.typeAhead.push_back(CharKey(key));
}

int ScriptPressesLeft() {
  // Counts undelivered actions too.
  return static_cast<int>(host.script.size());
}

void ScriptSetInteractive(bool on) {
  host.interactive = on;
}

void ScriptSetRowsBelow(int rows) {
  host.rowsBelow = rows;
  ForgetFileFacts();  // as a resize of the terminal does
}

double ScriptClockNow() {
  return host.fakeNow;
}

const ConsoleState& ScriptShown() {
  return host.shown;
}

RunOutcome RunScripted(const std::function<void()>& body) {
  RunOutcome outcome;
  try {
    body();
  } catch (const ProgramExit& exit) {
    outcome.status = exit.status;
  } catch (const ScriptExhausted&) {
    // The status stays 0 here, so check exhausted before trusting it.
    outcome.exhausted = true;
  }
  EndScreen();
  return outcome;
}

}  // namespace script
}  // namespace platform
