// The scripted host for tests: key presses come from a queue, the speaker runs on a fake clock,
// and nothing is shown. A program that waits for a key when the script is used up stops with
// ScriptExhausted, so no test can hang.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/devices/console.h"
#include "platform/devices/keyboard.h"

namespace platform::script {

struct ScriptExhausted {};

// Clears keys, console, speaker and report state; the fake clock starts at 0.
void ScriptReset();
// One press of an ordinary key (one character).
void ScriptKey(char key);
// One press of each character of keys, in order.
void ScriptKeys(std::string_view keys);
// One press of an extended key: code 0, then the extended code.
void ScriptExtended(int code);

// Runs action when the program waits for the key behind it (for example to change a file).
void ScriptAction(std::function<void()> action);
// Keys already waiting in the type-ahead store before the program next reads one.
void ScriptTypeAhead(std::string_view keys);
// Presses not yet delivered.
int ScriptPressesLeft();
// Whether the report's "Hit any key" step runs (an interactive console); off after a reset.
void ScriptSetInteractive(bool interactive);
// Terminal rows below the 80x25 screen that the host reports; 0 after a reset. Each call acts as
// a resize: the kept file facts are looked up again.
void ScriptSetRowsBelow(int rows);
// Seconds on the fake speaker clock.
double ScriptClockNow();
// The console as the host last presented it (before a wait for a key, a pause or a tone).
const ConsoleState& ScriptShown();

struct RunOutcome {
  bool exhausted = false;  // the program waited for a key the script did not hold
  int status = 0;          // exit status when it ended
};

// Runs a program's start-up, or any piece of the editor, on the virtual console until it ends or
// runs out of keys.
RunOutcome RunScripted(const std::function<void()>& body);

}  // namespace platform::script
