// The screen session's frames on a byte sink (standard output): a frame taken from the console
// brought to the terminal, by the frame writer or, on a terminal it cannot serve, by ncurses for
// the whole session; the size notice on a terminal too small for the frame; the rows below the
// frame on a taller one. Nothing here reads input or changes the terminal's modes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/terminal/colors.h"
#include "platform/terminal/frame_writer.h"

struct screen;  // ncurses' SCREEN, used only where ncurses draws

namespace platform::terminal {

// Who draws a session's frames: the frame writer, or ncurses' refresh on a terminal the writer
// cannot serve.
enum class DrawingPath : std::uint8_t { kWriter, kCurses };

// One frame as the terminal is to show it: the console's cells (kTerminalsOwnCell where it has
// drawn nothing yet), then the rows below in the terminal's own colors, and the cursor (0-based).
struct Frame {
  FrameCells cells;
  // The console's row stamps each row was taken at; 0 where not known. Two frames whose row has
  // the same stamp other than 0 hold the same cells there.
  std::uint64_t rowStamp[kRows] = {};
  int rows = kRows;  // the console's rows shown and the rows below in use
  int cursorRow = 0;
  int cursorColumn = 0;
};

struct ScreenState {
  int sink = STDOUT_FILENO;  // where the bytes go
  bool active = false;
  DrawingPath path = DrawingPath::kWriter;
  bool utf8 = false;
  ColorMode colors = ColorMode::kNone;
  bool alternateScreen = false;  // leaving the session shows the terminal as it was before
  int rows = 0;                  // the terminal's size
  int columns = 0;
  bool tooSmall = false;
  bool frameValid = false;  // shown holds what the terminal shows
  Frame shown;
  FrameWriter writer;
  std::string enterBytes;      // go out with the first frame: the session's modes on the terminal
  std::string leaveBytes;      // end the session: the modes back, and the alternate screen left
  std::string resumeBytes;     // the session's modes again after a stop
  std::string modesOff;        // where ncurses draws: the modes it does not know of, back
  bool background = false;     // continued behind the shell: nothing is drawn until foreground
  ::screen* curses = nullptr;  // where ncurses draws
  bool cursesExactPairs = false;  // enough color pairs to leave pair 0 (the terminal's own) unused
};

// Writes bytes whole to the sink, waiting while a non-blocking terminal is full; stops where the
// terminal went away (reading reports the hangup).
void WriteOut(const ScreenState& screen, std::string_view bytes);
// Sends the cells that changed since the last frame and places the cursor; the first frame also
// puts the terminal in the session's modes. Nothing while too small or in the background.
void PresentFrame(ScreenState& screen, const Frame& next);
// Sets the terminal's size (from the sink where it tells it, kept otherwise); the next frame is
// drawn whole. On a terminal with fewer than kFewestFrameRows rows or kColumns columns the size
// notice shows instead.
void TakeTerminalSize(ScreenState& screen);
// After a stop, in the foreground: where ncurses draws, its modes and the session's again; the
// writer sends the session's modes with the next frame.
void ResumeFrames(ScreenState& screen);
// The rows the terminal has below the frame; 0 while it is too small or no session is active.
int RowsBelowFrame(const ScreenState& screen);
// The console's rows the terminal shows: all 25, or rows 1 to 24 (all but the footer row) on a
// terminal of 24 rows.
int ConsoleRowsShown(const ScreenState& screen);
// The frame's rows in use: the console's rows shown and the rows below the frame.
int FrameRowsInUse(const ScreenState& screen);
void RingBell(ScreenState& screen);
// Ends the session's drawing: last, the final frame, stays where no alternate screen hides it,
// then the bytes that leave the session go out. The terminal's modes are the caller's.
void EndFrames(ScreenState& screen, const Frame& last);

}  // namespace platform::terminal
