// The screen session's frames: what the console holds brought to the terminal, by the frame
// writer or, on a terminal it cannot serve, by ncurses for the whole session; the size notice on a
// terminal too small for the frame; the rows below the frame on a taller one.
#pragma once

namespace platform::terminal {

// Sends the cells that changed since the last frame and places the cursor; the first frame also
// puts the terminal in the session's modes.
void PresentFrame();
// Takes the terminal's size; the next frame is drawn whole. On a terminal too small for the frame
// the size notice shows instead.
void TakeTerminalSize();
// Takes the terminal's size and draws the whole frame again, or the size notice.
void HandleResize();
// After a stop, and now and then while in the background: in the foreground, sets the session's
// modes again and has the whole frame drawn at the next resize check; in the background, draws
// nothing.
void HandleContinue();
// The rows the terminal has below the frame; 0 while it is too small or no session is active.
int RowsBelowFrame();
void RingBell();
// Ends the session: the last frame stays where no alternate screen hides it, then the terminal's
// modes and screen are given back.
void EndFrames();

}  // namespace platform::terminal
