/*
 * Switches standard input between its saved modes and raw input, with the saved copy kept in the
 * state shared with the signal handlers.
 */
#include "platform/terminal/modes.h"

#include <termios.h>
#include <unistd.h>

#include "platform/terminal/signals.h"

namespace platform::terminal {

bool SaveTerminalModes() {
  InstallSignals();
  termios modes{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  SaveModes(modes);
  return true;
}

void EnterRawMode() {
  // Starts from the saved copy, so SaveTerminalModes must have succeeded first.
  termios raw = signalState.savedModes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK);
  // A blocking read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void RestoreTerminalModes() {
  if (signalState.modesChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &signalState.savedModes);
  }
  ForgetModes();
}

}  // namespace platform::terminal
