// The frame writer: from the frame the terminal shows and the next one to the bytes that change
// the one into the other, built from the strings of the terminal description. It is pure: the
// host fills in the strings and sends the bytes, so that tests can check every byte without a
// terminal.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/devices/console.h"
#include "platform/terminal/colors.h"

namespace platform::terminal {

// Rows below the frame that a taller terminal has: text in the terminal's own colors.
constexpr int kRowsBelowLimit = 2;
constexpr int kFrameRowsLimit = kRows + kRowsBelowLimit;
// The fewest rows a frame has: a terminal of 24 rows shows the console's rows 1 to 24, all of the
// editor but the footer row.
constexpr int kFewestFrameRows = kScrollRows;

// The frame's rows: the console's 25, then the rows below it in use. A frame of
// kFewestFrameRows rows uses only the console's first rows.
using FrameCells = Cell[kFrameRowsLimit][kColumns];
// Rows of a frame as bits, 1 << row (0-based).
using FrameRows = std::uint32_t;
constexpr FrameRows kEveryFrameRow = (FrameRows{1} << kFrameRowsLimit) - 1;

// A cell of a frame that shows what the terminal showed there before the session: the writer
// never writes it, nor clears over it. (No console cell has these colors.)
constexpr Cell kTerminalsOwnCell = {32, 0xFF, 0xFF};
// The colors of a cell shown in the terminal's own colors (the rows below the frame).
constexpr std::uint8_t kOwnColors = 0xFE;

// Fills row kRows + i of cells with text (code page 437 codes shown as glyphs, kColumns at most,
// then blanks) in the terminal's own colors.
void SetRowBelow(FrameCells& cells, int i, std::string_view text);
// How a cell shows with the colors: its palette look, or the terminal's own.
Look LookOfCell(ColorMode colors, const Cell& cell);

// Appends the bytes that put the cursor at row, column (0-based); the host expands "cup".
using CursorAddress = void (*)(int row, int column, std::string& out);
// Appends the bytes that put the cursor at column (0-based) of its row; the host expands "hpa".
using ColumnAddress = void (*)(int column, std::string& out);

// What the writer needs to know of the terminal. (clang-tidy 14 takes the index of the implicit
// copy of an array member for a reserved name.)
struct Capabilities {                     // NOLINT(bugprone-reserved-identifier)
  CursorAddress cursorAddress = nullptr;  // needed
  ColumnAddress columnAddress = nullptr;  // may be null
  std::string nextLine;         // "nel": to the first column of the next row; may be empty
  std::string clearScreen;      // "clear": blanks the screen and homes the cursor; may be empty
  std::string clearToLineEnd;   // "el": blanks the rest of the row; may be empty
  bool backColorErase = false;  // "bce": clearing fills with the current background color
  std::string resetAttributes;  // "sgr0"
  std::string defaultColors;  // "op": the terminal's own colors; may be empty where sgr0 gives them
  std::string bold;           // "bold": shows the bright colors with ColorMode::kEight
  std::string reverse;        // "rev": shows the highlighted cell with ColorMode::kNone
  std::string exitReverse;    // ends reverse video alone ("rmso" where standout is "rev"); may be
                              // empty
  // "rep" is ECMA-48's REP, Esc [ n b: the character written last shows n times more.
  bool repeatsLast = false;
  std::string enterAcs, exitAcs;  // "smacs", "rmacs": needed when a glyph is line drawing
  std::string enableAcs;          // "enacs": designates the line-drawing set; may be empty
  ColorMode colors = ColorMode::kNone;
  std::string foreground[16];  // "setaf" by ANSI color number; 8 are used with kEight
  std::string background[8];   // "setab" by ANSI color number
  std::string glyph[256];      // what shows each code page 437 code, one column wide
  bool glyphAcs[256] = {};     // the glyph is a letter of the line-drawing set
};

enum class AcsState : std::uint8_t { kOff, kOn, kUnknown };

// What the writer knows of the terminal's state. A row or column of -1 is not known, for one
// after the last column, where the terminal holds a pending line end.
struct TerminalState {
  bool lookKnown = false;
  Look look;
  AcsState acs = AcsState::kOff;
  bool acsEnabled = false;  // enableAcs was sent since the terminal was last known to reset
  int row = -1;
  int column = -1;
  std::size_t sgrOpenAt = std::string::npos;  // out ends with a select-graphic sequence here
};

// The bytes of a cursor address, kept where they fit.
struct CursorBytes {
  std::uint8_t size;
  char bytes[15];
};

// The terminal's strings, tables made from them, what the terminal is in, and the output. The
// buffers are reserved once, so that writing a frame allocates nothing.
struct FrameWriter {
  Capabilities caps;
  // Derived from caps by SetUpFrameWriter.
  Look looks[16][8];                  // by the cell's foreground and background
  std::uint8_t glyphClass[256] = {};  // the first code with the same glyph
  bool blankGlyph[256] = {};
  bool repeatable[256] = {};   // REP may repeat the glyph: ASCII, not in the line set
  bool usesAcs = false;        // some glyph is in the line-drawing set
  bool erasesInColor = false;  // clearing gives the writer's looks their background
  bool resetEndsAcs = false;   // sgr0 also selects the normal character set
  bool resetEndsInSgr = false;
  bool resetGivesOwnColors = false;  // sgr0 is a select-graphic reset, colors included
  bool sgrForeground[16] = {};
  bool sgrBackground[8] = {};
  bool sgrBold = false;
  bool sgrReverse = false;
  bool sgrExitReverse = false;
  bool sgrDefaultColors = false;
  bool largerThanFrame = false;  // the terminal has rows or columns past the frame
  bool widerThanFrame = false;   // clearing to a row's end reaches past the frame's columns
  bool anyFrame = false;         // a frame was written since SetUpFrameWriter
  bool ownCellsLost = false;     // the terminal's own cells may show other things since that frame
  // cursorAddress's bytes by place, formed at the first use of the place (cursorAtKnown) and
  // kept where they fit. Left uninitialized, so that only the places in use take memory.
  CursorBytes cursorAt[kFrameRowsLimit][kColumns];
  std::bitset<kColumns> cursorAtKnown[kFrameRowsLimit];
  CursorBytes columnAt[kColumns];  // columnAddress's bytes, kept in the same way
  std::bitset<kColumns> columnAtKnown;
  std::string columnSpare;
  std::string cursorSpare;                   // an address formed, before it is kept
  int rows = kRows;                          // the rows of the frame being written
  FrameRows rowsToCompare = kEveryFrameRow;  // its rows that may differ from the previous
  TerminalState state;
  std::string out;         // the bytes of the frame last written
  std::string spare;       // the bytes of one way of writing a frame, while two are compared
  std::string spareWhole;  // the same, for the two ways of writing the whole screen
};

// Takes the terminal's strings. The terminal is taken to be in the normal character set, with
// attributes and cursor not known, as a screen session leaves it at its start.
void SetUpFrameWriter(FrameWriter& writer, Capabilities caps);
// The terminal may show anything now (after a resize or a stop): attributes, character set and
// cursor are not known, and after a first frame the next whole one shows the terminal's own cells
// as blanks in its own colors.
void ForgetTerminalState(FrameWriter& writer);
// The terminal's size. On a terminal larger than the frame nothing past the frame's columns and
// below the rows in use changes: the screen is not cleared, nor a row cleared past column 80.
void SetTerminalSize(FrameWriter& writer, int rows, int columns);
// The bytes that turn the previous frame, which the terminal shows, into next and then put the
// cursor at cursorRow, cursorColumn (0-based). Without a previous frame the whole screen is drawn,
// in whichever way takes fewer bytes: cleared and then drawn where it differs from the cleared
// screen, or every cell written. A change of most of the screen is drawn whole where that is
// shorter. rows is the frame's rows in use (previous has as many): kFewestFrameRows on a terminal
// of that many rows, where nothing of the rows after them is written and the cursor stays within
// them; otherwise kRows and the rows below the frame. Rows outside rowsToCompare are taken to
// equal previous's: they are not even compared.
// The bytes stay in writer.out until the next call.
const std::string& WriteFrame(FrameWriter& writer, const FrameCells* previous,
                              const FrameCells& next, int cursorRow, int cursorColumn,
                              int rows = kRows, FrameRows rowsToCompare = kEveryFrameRow);
// The bytes that clear the screen and show lines from the top left in the terminal's own colors,
// each cut to the terminal's size: a screen that is not a frame (the size notice). The cursor
// and the attributes are not known afterwards.
const std::string& WriteNotice(FrameWriter& writer, const std::string_view* lines, int count,
                               int rows, int columns);

}  // namespace platform::terminal
