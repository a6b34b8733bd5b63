// The scripted host for tests: key presses come from a queue, the speaker runs on a fake clock,
// and nothing is shown. A program that waits for a key when the script is used up stops with
// ScriptExhausted, so no test can hang.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace platform {

struct ScriptExhausted {};

// Clears keys, console, speaker and report state; the fake clock starts at 0.
void ScriptReset();
// One press of an ordinary key (one character).
void ScriptKey(char key);
// One press of each character of keys, in order.
void ScriptKeys(std::string_view keys);
// One press of an extended key: code 0, then the extended code.
void ScriptExtended(int code);

// Key presses by name, for ScriptPresses: an extended key by its name (kKeyUp), an ordinary key by
// its name (kCharEnter) or its character, and a text as one press per character ("41").
class KeyPresses {
 public:
  KeyPresses(PcKeyCode code) : extended_(code) {}
  KeyPresses(PcCharCode code) : keys_(1, static_cast<char>(code)) {}
  KeyPresses(char key) : keys_(1, key) {}
  KeyPresses(const char* keys) : keys_(keys) {}
  KeyPresses(std::string keys) : keys_(std::move(keys)) {}
  // A bare number could be a character or an extended code: name the key instead.
  KeyPresses(int) = delete;

  void Script() const {
    if (extended_ >= 0) {
      ScriptExtended(extended_);
    } else {
      ScriptKeys(keys_);
    }
  }

 private:
  int extended_ = -1;
  std::string keys_;
};

// The presses in order, for example ScriptPresses({kKeyUp, "41", kCharEnter}).
inline void ScriptPresses(std::initializer_list<KeyPresses> presses) {
  for (const KeyPresses& keys : presses) keys.Script();
}

// Runs action when the program waits for the key behind it (for example to change a file).
void ScriptAction(std::function<void()> action);
// Keys already waiting in the type-ahead store before the program next reads one.
void ScriptTypeAhead(std::string_view keys);
// Presses not yet delivered.
int ScriptPressesLeft();
// Whether the report's "Hit any key" step runs (an interactive console); off after a reset.
void ScriptSetInteractive(bool interactive);
// Terminal rows below the 80x25 screen that the host reports; 0 after a reset.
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

}  // namespace platform
