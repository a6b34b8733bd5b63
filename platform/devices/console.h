// The 80x25 color text console. This buffer is the one truth about the screen: the editor draws
// into it, reads cells back from it, and the terminal presenter only shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kRows = 25;
constexpr int kColumns = 80;
// Rows 1 to kScrollRows scroll; row 25 lies outside the scrolling area.
constexpr int kScrollRows = 24;

struct Cell {
  std::uint8_t code = 32;  // code page 437 character; 0 shows as a blank
  std::uint8_t fg = 7;     // palette 0-15
  std::uint8_t bg = 0;     // palette 0-7
  bool operator==(const Cell&) const = default;
};

struct ConsoleState {
  Cell cells[kRows][kColumns];
  // Cells written or cleared since the program started; the others still show what the display
  // showed before it started.
  bool drawn[kRows][kColumns] = {};
  // A stamp per row, new each time a cell of the row shows otherwise (0: not known), so that the
  // presenter takes and compares only the rows that changed since it last took them. No stamp is
  // given twice in a process.
  std::uint64_t rowStamp[kRows] = {};
  int row = 1;
  int column = 1;  // kColumns + 1 means a line end is pending after column 80
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool textMode = false;  // SelectTextMode has been called
};

// Puts the display into its color text mode; a second call changes nothing.
void SelectTextMode();
// Sets the current color pair; a negative background keeps the current one.
void SetColors(int fg, int bg = -1);
// The next write starts at row, column (both 1-based); a pending line end is dropped.
void SetCursor(int row, int column);
// Writes text at the cursor in the current colors. The codes 7, 9, 10, 11, 12, 13 and 28-31 act
// (bell, tab, line end, home, clear, cursor moves); every other code shows as its glyph.
void WriteText(std::string_view text);
// WriteText, then a line end; a line end on row 24 scrolls rows 1 to 24.
void WriteLine(std::string_view text);
// Writes every byte as its glyph, control codes included, with WriteText's placement rules. Used
// for bytes that come from a data file: they must never move the cursor or clear the screen.
void WriteGlyphs(std::string_view bytes);
// Fills rows 1 to 24 with blanks in the current colors and homes the cursor; row 25 stays.
void ClearText();
// The character code shown at row, column; code 0 reads as 32. The cursor does not move.
int ReadCell(int row, int column);

// Read-only view for the presenter and the tests.
const ConsoleState& Console();
const Cell& CellAt(int row, int column);
// The characters of one row (columns 1 to 80) as bytes.
std::string RowText(int row);
// Back to the state at program start: blank light grey on black, cursor home, not in text mode.
void ResetConsole();

}  // namespace platform
