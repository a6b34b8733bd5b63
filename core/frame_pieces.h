// What both programs draw alike: texts placed at a row and column, static screens drawn from a
// table of pieces, the box glyphs, the footer, the offset line, the rows a picker opens with, and
// the end on Alt-Q.
#pragma once

#include <span>
#include <string_view>

namespace core {

// Box-drawing glyphs of code page 437, each as a one-character text.
inline constexpr char kBoxVertical[] = "\xB3";          // single vertical
inline constexpr char kBoxVerticalLeft[] = "\xB4";      // single vertical with a branch left
inline constexpr char kBoxUpRight[] = "\xC0";           // single corner, up and right
inline constexpr char kBoxUpHorizontal[] = "\xC1";      // single horizontal with a branch up
inline constexpr char kBoxHorizontal[] = "\xC4";        // single horizontal
inline constexpr char kBoxDoubleHorizontal[] = "\xCD";  // double horizontal
inline constexpr char kBoxDoubleCross[] = "\xD8";       // double horizontal, single vertical across

// Writes text from row, column in the current colors; its control codes act (see WriteText).
void PutText(int row, int column, std::string_view text);
// Writes bytes from row, column as glyphs: no byte moves the cursor, clears, scrolls or rings.
void PutGlyphs(int row, int column, std::string_view bytes);

// One piece of a static screen: Text, written Times times in a row, from Row, Column in the
// foreground Color (the background stays); on Rows rows from Row down, each from Column; with
// LineEnd a line end follows.
struct ScreenPiece {
  int Row;
  int Column;
  int Color;
  std::string_view Text;
  int Times = 1;
  int Rows = 1;
  bool LineEnd = false;
};

// A text followed by a line end; a glyph repeated across a row; one repeated down a column.
constexpr ScreenPiece Line(int row, int column, int color, std::string_view text) {
  return {.Row = row, .Column = column, .Color = color, .Text = text, .LineEnd = true};
}
constexpr ScreenPiece Across(int row, int column, int color, std::string_view glyph, int times) {
  return {.Row = row, .Column = column, .Color = color, .Text = glyph, .Times = times};
}
constexpr ScreenPiece Down(int row, int column, int color, std::string_view glyph, int rows) {
  return {.Row = row, .Column = column, .Color = color, .Text = glyph, .Rows = rows};
}

// Draws the pieces in their order.
void DrawPieces(std::span<const ScreenPiece> pieces);

// Clears the screen in text mode and draws the frame both programs share: rows 1 and 2 with the
// box column at 56 above the list, then the program's own pieces (the frame around its grid and
// list, its legends), then rows 20 to 24 (the offset line, the help line with the exit hint) and
// the footer.
void DrawFrame(std::span<const ScreenPiece> programPieces);

// The footer line on row 25 from column 3, in FooterColor.
void DrawFooter();

// Row 21 from column 1: "Offset: " in captionColor, then the offset's three-digit label, " - "
// and the description padded with blanks to 66 characters in textColor, all on BackgroundColor.
// The description comes from a file: it is drawn as glyphs.
void DrawOffsetLine(int offset, std::string_view description, int captionColor, int textColor);

// The rows a picker shows while it is open: the offset line and the help line in FrameColor,
// then the picker instruction on row 1 in HighlightColor, which stays the current color.
void DrawPickerRows(int offset, std::string_view description);

// On the Alt-Q token (kTokenAltQ): clears rows 1 to 24 and ends the program. Any other token
// returns.
void QuitOnAltQ(std::string_view token);

}  // namespace core
