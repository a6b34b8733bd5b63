// The state of the terminal layer, in one place: what the signal handlers read to give the
// terminal back, the keys read ahead of the program, and the screen session. A process has one
// terminal, so there is one instance.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>

#include "platform/terminal/frame_writer.h"
#include "platform/terminal/key_decoder.h"

struct screen;  // ncurses' SCREEN, used only where ncurses draws

namespace platform::terminal {

// Read by the signal handlers; changed only while the ending signals are held (SignalsHeld).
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

struct InputState {
  KeyReader reader;
  std::deque<std::string> typeAhead;
  bool hungUp = false;  // the terminal went away
};

// Who draws a session's frames: the frame writer, or ncurses' refresh on a terminal the writer
// cannot serve.
enum class DrawingPath : std::uint8_t { kWriter, kCurses };

struct ScreenState {
  bool active = false;
  DrawingPath path = DrawingPath::kWriter;
  bool utf8 = false;
  ColorMode colors = ColorMode::kNone;
  bool alternateScreen = false;  // leaving the session shows the terminal as it was before
  int rows = 0;                  // the terminal's size
  int columns = 0;
  bool tooSmall = false;
  bool frameValid = false;  // shown and shownBelow hold what the terminal shows
  FrameCells shown;
  FrameCells next;  // the console's cells, kTerminalsOwnCell where it has drawn nothing yet
  RowsBelow shownBelow;
  RowsBelow nextBelow;  // filled for each frame, kept so that its buffers are reused
  FrameWriter writer;
  std::string enterBytes;      // go out with the first frame: the session's modes on the terminal
  std::string leaveBytes;      // end the session: the modes back, and the alternate screen left
  std::string resumeBytes;     // the session's modes again after a stop
  std::string modesOff;        // where ncurses draws: the modes it does not know of, back
  bool background = false;     // continued behind the shell: nothing is drawn until foreground
  ::screen* curses = nullptr;  // where ncurses draws
  bool cursesExactPairs = false;  // enough color pairs to leave pair 0 (the terminal's own) unused
};

struct TerminalSession {
  SignalState signals;
  InputState input;
  ScreenState screen;
};

extern TerminalSession session;

}  // namespace platform::terminal
