#include "core/grid.h"

#include <cstdio>

#include "core/colors.h"
#include "core/loop.h"
#include "core/profile.h"
#include "platform/console.h"

namespace core {

int GridRow(int k) {
  return 3 + k / 16;
}

int GridColumn(int k) {
  const int m = k % 16;
  return 3 * m + 2 * (m / 4) + 1;
}

std::string OffsetLabel(int k) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", k);
  return text;
}

std::string HexByte(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

void RenderGridStart() {
  platform::SetCursor(3, 1);
  platform::WriteText(" ");
  platform::SetColors(GridColor, BackgroundColor);
}

void RenderGridCell(int k, std::uint8_t value) {
  if (k > 0 && k % 16 == 0) {
    platform::SetCursor(GridRow(k), 1);
    platform::WriteText(" ");
  } else if (k > 0 && k % 4 == 0) {
    platform::WriteText("  ");
  }
  platform::WriteText(HexByte(value) + " ");
}

void MoveCursor(LoopState& state, int offset, std::string_view description, bool promptActive) {
  if (!state.CellText.empty()) {
    platform::SetCursor(GridRow(state.HighlightedOffset), GridColumn(state.HighlightedOffset));
    platform::SetColors(GridColor, BackgroundColor);
    platform::WriteText(" " + state.CellText + " ");
  }
  const int r = GridRow(offset);
  const int c = GridColumn(offset);
  state.CellText = {static_cast<char>(platform::ReadCell(r, c + 1)),
                    static_cast<char>(platform::ReadCell(r, c + 2))};
  platform::SetCursor(r, c);
  platform::SetColors(BackgroundColor, GridColor);
  platform::WriteText(" " + state.CellText + " ");
  state.HighlightedOffset = offset;

  platform::SetCursor(21, 1);
  platform::SetColors(LabelColor, BackgroundColor);
  platform::WriteText("Offset: ");
  platform::SetColors(HighlightColor);
  const int padding = 66 - static_cast<int>(description.size());
  platform::WriteText(OffsetLabel(offset) + " - " + std::string(description) +
                      std::string(static_cast<std::size_t>(padding > 0 ? padding : 0), ' '));
  if (!promptActive) {
    platform::SetCursor(23, 1);
    platform::SetColors(LabelColor);
    platform::WriteText(HelpLine);
  }
}

}  // namespace core
