// Signals and the terminal: every signal whose default ends a process gives the terminal back
// first (the modes, and the bytes that leave the screen session), then ends the program; a resize
// or a continue after a stop wakes the wait for input.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace platform::terminal {

// What the signal handlers read to give the terminal back and to wake the wait for input; changed
// only while the ending signals are held (SignalsHeld). The handlers reach it from anywhere, so
// it is the one state of the terminal host that is global.
struct SignalState {
  bool installed = false;
  int wakePipe[2] = {-1, -1};           // a byte written here ends the wait for input
  volatile sig_atomic_t resized = 0;    // the size may have changed
  volatile sig_atomic_t continued = 0;  // the program was stopped and goes on
  termios savedModes{};
  volatile sig_atomic_t modesChanged = 0;  // the terminal's modes are not savedModes now
  char restoreBytes[256] = {};
  volatile sig_atomic_t restoreLength = 0;  // 0 while no screen session needs leaving
};

extern SignalState signalState;

// Installs the handlers and the wake pipe, once; before the program first changes a terminal
// mode.
void InstallSignals();

// Holds the ending signals while the state their handlers read changes, so that they never see
// it half made.
struct SignalsHeld {
  sigset_t before{};
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// From now on an ending signal gives the terminal these modes back; ForgetModes when they are
// back.
void SaveModes(const termios& modes);
void ForgetModes();
// The bytes an ending signal sends to leave the screen session (cut to 256); empty for none.
void SetRestoreBytes(std::string_view bytes);

}  // namespace platform::terminal
