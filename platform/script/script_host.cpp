#include <deque>
#include <variant>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/program.h"
#include "platform/script/script.h"
#include "platform/speaker.h"

namespace platform {
namespace {

using Press = std::variant<std::string, std::function<void()>>;

std::deque<Press> script;
std::deque<std::string> typeAhead;
bool screenActive = false;
ConsoleState shown;
bool interactive = false;
double fakeNow = 0;

double FakeNow() {
  return fakeNow;
}
void FakeSleepUntil(double seconds) {
  if (seconds > fakeNow) fakeNow = seconds;
}

}  // namespace

void HostBeginProgram() {}

void HostStartScreen() {
  screenActive = true;
}
bool HostScreenActive() {
  return screenActive;
}

void HostPresent() {
  shown = Console();
}

std::string HostPollKey() {
  if (typeAhead.empty()) return {};
  std::string key = typeAhead.front();
  typeAhead.pop_front();
  return key;
}

void HostDiscardTypeAhead() {
  typeAhead.clear();
}

void HostWaitForKey() {
  HostPresent();
  while (typeAhead.empty()) {
    if (script.empty()) throw ScriptExhausted{};
    Press press = std::move(script.front());
    script.pop_front();
    if (auto* key = std::get_if<std::string>(&press)) {
      typeAhead.push_back(*key);
    } else {
      std::get<std::function<void()>>(press)();
    }
  }
}

void HostBell() {}
bool HostInteractive() {
  return interactive;
}
void HostShutdown(int) {
  screenActive = false;
}
void HostEndProgram(int) {}
int HostRowsBelowScreen() {
  return 0;
}

void ScriptReset() {
  script.clear();
  typeAhead.clear();
  screenActive = false;
  interactive = false;
  fakeNow = 0;
  ResetConsole();
  shown = Console();
  ResetSpeaker();
  SetSpeakerClock({FakeNow, FakeSleepUntil});
}

void ScriptKey(char key) {
  script.emplace_back(std::string(1, key));
}

void ScriptKeys(std::string_view keys) {
  for (char key : keys) ScriptKey(key);
}

void ScriptExtended(int code) {
  script.emplace_back(std::string{'\0', static_cast<char>(code)});
}

void ScriptAction(std::function<void()> action) {
  script.emplace_back(std::move(action));
}

void ScriptTypeAhead(std::string_view keys) {
  for (char key : keys) typeAhead.emplace_back(1, key);
}

int ScriptPressesLeft() {
  return static_cast<int>(script.size());
}

void ScriptSetInteractive(bool on) {
  interactive = on;
}

double ScriptClockNow() {
  return fakeNow;
}

const ConsoleState& ScriptShown() {
  return shown;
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
