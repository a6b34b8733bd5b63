/*
 * Turns record offsets into screen positions, prints the cells and moves the highlight. The column
 * formula and the blanks printed between cells describe the same layout and must change together.
 */
#include "core/grid.h"

#include "core/byte_text.h"
#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/layout.h"
#include "core/loop_state.h"
#include "core/profile.h"
#include "platform/devices/console.h"

namespace core {

int GridRow(int k) {
  return kGridFirstRow + k / 16;
}

// Each cell takes three columns, with two more after every fourth cell. Offset 21 has m = 5, so 15
// + 2 + 1 = 18, and its digits stand in columns 19 and 20.
int GridColumn(int k) {
  const int m = k % 16;
  return 3 * m + 2 * (m / 4) + 1;
}

int RowUp(int k, int lowest, int recordLength) {
  int n = k - kCellsPerRow;
  // Above the top, steps down past the end and then one row back: with length 100 and lowest 0,
  // offset 5 gives -11, climbs to 101 and ends at 85.
  if (n < lowest) {
    while (n < recordLength) n += kCellsPerRow;
    n -= kCellsPerRow;
  }
  return n;
}

int RowDown(int k, int lowest, int recordLength) {
  int n = k + kCellsPerRow;
  if (n > recordLength - 1) {
    // Stops at the column's first allowed offset: with lowest 1, column 0 ends at 16, not 0.
    do n -= kCellsPerRow;
    while (n > kCellsPerRow - 1 + lowest);
  }
  return n;
}

void RenderGridStart() {
  PutText(kGridFirstRow, 1, " ");
  platform::SetColors(GridColor, BackgroundColor);
}

void RenderGridCell(int k, std::uint8_t value) {
  if (k > 0 && k % 16 == 0) {
    PutText(GridRow(k), 1, " ");
  } else if (k > 0 && k % 4 == 0) {
    platform::WriteText("  ");
  }
  platform::WriteText(HexByte(value) + " ");
}

void MoveCursor(LoopState& state, int offset, std::string_view description, bool promptActive) {
  // An empty CellText means no cell is highlighted; it must be cleared when another record is
  // loaded, or the old digits would be written over the new grid.
  if (!state.CellText.empty()) {
    platform::SetCursor(GridRow(state.HighlightedOffset), GridColumn(state.HighlightedOffset));
    platform::SetColors(GridColor, BackgroundColor);
    platform::WriteText(" " + state.CellText + " ");
  }
  state.CellText = ShownCellText(offset);
  platform::SetCursor(GridRow(offset), GridColumn(offset));
  platform::SetColors(BackgroundColor, GridColor);
  platform::WriteText(" " + state.CellText + " ");
  state.HighlightedOffset = offset;

  DrawOffsetLine(offset, description, LabelColor, HighlightColor);
  if (!promptActive) {
    platform::SetColors(LabelColor);
    PutText(kPromptRow, 1, HelpLine);
  }
}

std::string ShownCellText(int k) {
  const int r = GridRow(k);
  const int c = GridColumn(k);
  return {static_cast<char>(platform::ReadCell(r, c + 1)),
          static_cast<char>(platform::ReadCell(r, c + 2))};
}

}  // namespace core
