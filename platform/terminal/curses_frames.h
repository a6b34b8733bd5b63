// ncurses' refresh as the drawing of a whole session, for a terminal the frame writer cannot
// serve (its drawing path is kCursesDrawing of frames.h). ncurses also sets the terminal modes
// here, and keeps its own copy of the screen.
#pragma once

#include "platform/terminal/frames.h"

namespace platform::terminal {

// Starts ncurses on standard input and output with the session's modes (raw input, no echo) and
// the session's colors, which fall back to none where ncurses cannot start them. False where
// ncurses cannot start.
bool StartCursesScreen(ScreenState& screen);

}  // namespace platform::terminal
