// The record grid: the loaded record's bytes as hexadecimal cells, 16 to a row from row 3, the
// highlighted cursor cell and the offset line on row 21. The grid on screen is the only copy of
// the record: cell texts are read back from the console.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

struct LoopState;

// Screen row of record offset k.
int GridRow(int k);
// Column of the blank in front of offset k's cell; its digits follow in the next two columns.
int GridColumn(int k);
// One grid row up or down from k among the offsets lowest to recordLength - 1; past either end,
// the last or first row of k's column.
int RowUp(int k, int lowest, int recordLength);
int RowDown(int k, int lowest, int recordLength);

// Prints the grid one byte after another: RenderGridStart, then RenderGridCell for offsets 0, 1,
// 2 and so on, each value read just before its cell is printed.
void RenderGridStart();
void RenderGridCell(int k, std::uint8_t value);

template <class ByteAt>
void RenderGrid(int recordLength, ByteAt byteAt) {
  RenderGridStart();
  for (int k = 0; k < recordLength; ++k) RenderGridCell(k, byteAt(k));
}

// Restores the highlighted cell from CellText (when not empty), reads the new cell back into
// CellText, highlights it and writes the offset line, its description as glyphs; unless the
// prompt holds row 23, the help line is written there too.
void MoveCursor(LoopState& state, int offset, std::string_view description, bool promptActive);

// The two characters the cell of offset k shows, read back from the console: the grid on screen
// is the record's only copy.
std::string ShownCellText(int k);

}  // namespace core
