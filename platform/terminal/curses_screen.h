// ncurses' refresh as the drawing of a whole session, for a terminal the frame writer cannot
// serve. ncurses also sets the terminal modes here, and keeps its own copy of the screen.
#pragma once

#include <string_view>

#include "platform/terminal/frame_writer.h"

namespace platform::terminal {

// Starts ncurses on standard input and output with the session's modes (raw input, no echo) and
// the session's colors, which fall back to none where ncurses cannot start them. False where
// ncurses cannot start.
bool StartCursesScreen();
void ResizeCursesScreen(int height, int width);
// Sets ncurses' terminal modes again after a stop.
void ResumeCursesScreen();
// Draws next where it differs from shown (all of it where shown is null), the rows below the
// same way, and places the cursor (0-based).
void DrawCursesFrame(const FrameCells* shown, const FrameCells& next, const RowsBelow* shownBelow,
                     const RowsBelow& below, int cursorRow, int cursorColumn);
// Clears the screen and shows lines from the top left.
void DrawCursesNotice(const std::string_view* text, int count);
void CursesBell();
// Gives the terminal back as it was (modes, alternate screen).
void EndCursesScreen();

}  // namespace platform::terminal
