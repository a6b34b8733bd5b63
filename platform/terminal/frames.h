// The screen session's frames on a byte sink (standard output): a frame taken from the console
// brought to the terminal, by the frame writer or, on a terminal it cannot serve, by ncurses for
// the whole session; the size notice on a terminal too small for the frame; the rows below the
// frame on a taller one. Nothing here reads input; the terminal's modes are the drawing path's.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/colors.h"
#include "platform/terminal/frame_writer.h"

struct screen;  // ncurses' SCREEN, used only where ncurses draws

namespace platform::terminal {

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

struct ScreenState;

// Who draws a session's frames and keeps the terminal's modes meanwhile, chosen once when the
// session starts: the frame writer, or ncurses' refresh on a terminal the writer cannot serve.
struct DrawingPath {
  // Brings the terminal from shown (null where not known) to next and places the cursor; the
  // rows outside changed hold what shown holds.
  void (*drawFrame)(ScreenState& screen, const FrameCells* shown, const Frame& next,
                    FrameRows changed);
  // Clears the screen and shows lines from the top left (the size notice).
  void (*drawNotice)(ScreenState& screen, const std::string_view* lines, int count);
  // The terminal is screen.rows by screen.columns now, and may show anything.
  void (*takeSize)(ScreenState& screen);
  // After a stop, in the foreground: the session's modes again.
  void (*resume)(ScreenState& screen);
  void (*ringBell)(ScreenState& screen);
  // The last bytes of the session: the terminal's own screen back and, where the last frame
  // stays, the cursor where the shell goes on (AfterLastFrame).
  void (*leave)(ScreenState& screen, const Frame& last);
  // After leaving: the terminal's modes as they were before the session.
  void (*restoreModes)();
};

// Frames in one write() each by the frame writer (writer_frames.cpp), in raw input set by hand.
extern const DrawingPath kWriterDrawing;
// Frames drawn by ncurses' refresh, which sets the modes itself (curses_frames.cpp).
extern const DrawingPath kCursesDrawing;

struct ScreenState {
  int sink = STDOUT_FILENO;  // where the bytes go
  bool active = false;
  const DrawingPath* path = &kWriterDrawing;  // chosen once when the session starts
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
// After a stop, in the foreground: the terminal's modes again (raw input for the writer, ncurses'
// own where it draws) and the session's, which the writer sends with the next frame.
void ResumeFrames(ScreenState& screen);
// The rows the terminal has below the frame; 0 while it is too small or no session is active.
int RowsBelowFrame(const ScreenState& screen);
// The console's rows the terminal shows: all 25, or rows 1 to 24 (all but the footer row) on a
// terminal of 24 rows.
int ConsoleRowsShown(const ScreenState& screen);
// The frame's rows in use: the console's rows shown and the rows below the frame.
int FrameRowsInUse(const ScreenState& screen);
void RingBell(ScreenState& screen);
// Appends to bytes the move of the cursor to where the shell goes on when the last frame stays on
// the screen: on the terminal's last row where that lies below the rows in use, and otherwise
// where the frame put the cursor (row 1, column 1 after the clear of Alt-Q; within the rows shown,
// as the frame took it), never on the footer. Nothing where cursorAtFrame says the cursor is
// there.
void AfterLastFrame(const ScreenState& screen, const Frame& last, std::string& bytes,
                    bool cursorAtFrame);
// Ends the session's drawing: last, the final frame, stays where no alternate screen hides it,
// then the bytes that leave the session go out. The terminal's modes are the caller's.
void EndFrames(ScreenState& screen, const Frame& last);

}  // namespace platform::terminal
