#include <deque>
#include <variant>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/program.h"
#include "platform/script/script.h"
#include "platform/speaker.h"
#include "platform/state.h"

namespace platform {
namespace {

using Press = std::variant<std::string, std::function<void()>>;

// Everything the scripted host keeps; ScriptReset starts it afresh.
struct ScriptState {
  std::deque<Press> script;           // presses and actions not yet delivered
  std::deque<std::string> typeAhead;  // keys waiting for PollKey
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
void FakeSleepUntil(double seconds) {
  if (seconds > host.fakeNow) host.fakeNow = seconds;
}

}  // namespace

void HostBeginProgram() {}

void HostStartScreen() {
  host.screenActive = true;
}
bool HostScreenActive() {
  return host.screenActive;
}

void HostPresent() {
  host.shown = Console();
}

std::string HostPollKey() {
  if (host.typeAhead.empty()) return {};
  std::string key = host.typeAhead.front();
  host.typeAhead.pop_front();
  return key;
}

void HostDiscardTypeAhead() {
  host.typeAhead.clear();
}

void HostWaitForKey() {
  HostPresent();
  while (host.typeAhead.empty()) {
    if (host.script.empty()) throw ScriptExhausted{};
    Press press = std::move(host.script.front());
    host.script.pop_front();
    if (auto* key = std::get_if<std::string>(&press)) {
      host.typeAhead.push_back(*key);
    } else {
      std::get<std::function<void()>>(press)();
    }
  }
}

void HostBell() {}
bool HostInteractive() {
  return host.interactive;
}
void HostShutdown(int) {
  host.screenActive = false;
}
void HostEndProgram(int) {}
int HostRowsBelowScreen() {
  return host.rowsBelow;
}

void ScriptReset() {
  host = ScriptState{};
  ResetPlatformState();
  SetSpeakerClock({FakeNow, FakeSleepUntil});
}

void ScriptKey(char key) {
  host.script.emplace_back(std::string(1, key));
}

void ScriptKeys(std::string_view keys) {
  for (char key : keys) ScriptKey(key);
}

void ScriptExtended(int code) {
  host.script.emplace_back(std::string{'\0', static_cast<char>(code)});
}

void ScriptAction(std::function<void()> action) {
  host.script.emplace_back(std::move(action));
}

void ScriptTypeAhead(std::string_view keys) {
  for (char key : keys) host.typeAhead.emplace_back(1, key);
}

int ScriptPressesLeft() {
  return static_cast<int>(host.script.size());
}

void ScriptSetInteractive(bool on) {
  host.interactive = on;
}

void ScriptSetRowsBelow(int rows) {
  host.rowsBelow = rows;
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
    outcome.exhausted = true;
  }
  HostShutdown(outcome.status);
  return outcome;
}

}  // namespace platform
