// The terminal description, read with ncurses' terminfo functions: the strings the frame writer
// needs and whether it can serve the terminal, the colors, and the strings that begin and end a
// screen session.
#pragma once

#include <string>

#include "platform/terminal/frame_writer.h"

namespace platform::terminal {

// Loads the description that $TERM names, for standard output. False when there is none, or when
// it cannot place the cursor (such as "dumb"): such a terminal would show garbage.
bool LoadTerminalDescription();
// A string of the loaded description without its padding marks ("$<5>", which no
// pseudo-terminal needs); empty where the description has none.
std::string TerminfoString(const char* name);
// The bytes that put the cursor at row, column (0-based), from "cup".
void CursorAddressOf(int row, int column, std::string& out);
// The bytes that put the cursor at column (0-based) of its row, from "hpa".
void ColumnAddressOf(int column, std::string& out);
// The colors the session shows: none where NO_COLOR is set, 16 or 8 where the description has
// them with enough color pairs, none otherwise.
ColorMode ChooseColorMode();
// Fills caps from the description, the glyphs as UTF-8 where utf8 and otherwise as ASCII and the
// line-drawing set. False where the writer cannot serve the terminal in the way ncurses' refresh
// can: a last column that scrolls, moving the cursor unsafe while attributes are on, an attribute
// that excludes colors, or a string it needs missing.
bool ReadCapabilities(bool utf8, ColorMode colors, Capabilities& caps);
// The bytes that begin a screen session (the alternate screen, the keypad's keys, the normal
// cursor, bracketed paste and Alt as Esc where the terminal has them) and that end it; whether it
// is on an alternate screen, which leaving it takes away. The modes of bracketed paste and Alt
// are also apart, for ncurses' sessions, where ncurses sends the rest.
struct SessionStrings {
  std::string enter;
  std::string leave;
  std::string modesOn;
  std::string modesOff;
  bool alternateScreen = false;
};
SessionStrings ReadSessionStrings();

}  // namespace platform::terminal
