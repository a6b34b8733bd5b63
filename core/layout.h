// Screen rows and widths that the grid, the command loop, the value prompt and the pickers share.
#pragma once

namespace core {

constexpr int kNameRow = 1;  // the loaded record's names; the picker's instruction
// Row 1 shows the loaded record's name bytes from this column: offset k lies in column k + 2.
constexpr int kNameColumn = 2;
// The frame's column between the grid and the list; row 1 holds the names left of it.
constexpr int kFrameColumn = 56;
// A record load blanks this many columns of row 1 from kNameColumn before its names are drawn.
constexpr int kNameFieldBlanks = 19;
constexpr int kGridFirstRow = 3;    // the grid's first row of 16 cells
constexpr int kOffsetLineRow = 21;  // "Offset: 007 - description"
constexpr int kMessageRow = 22;     // the change message of the value prompt
constexpr int kPromptRow = 23;      // the help line, or the value prompt while it is open
constexpr int kScreenWidth = 80;
// Record offsets per grid row.
constexpr int kCellsPerRow = 16;

// Columns of the value prompt on kPromptRow: "Change from XX to .." and the entry's digits.
constexpr int kPromptDigitsColumn = 19;
// Column of the value-entry help text and of the exit hint after value entry.
constexpr int kValueEntryHelpColumn = 27;
constexpr int kExitHintColumn = 68;

// The offset line holds "Offset: ", the three-digit offset, " - " and the description padded to
// this width with blanks.
constexpr int kDescriptionField = 66;

}  // namespace core
