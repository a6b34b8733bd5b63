#include "core/grid.h"

#include <cstdio>

#include "core/colors.h"
#include "core/frame_pieces.h"
#include "core/layout.h"
#include "core/loop.h"
#include "core/profile.h"
#include "platform/devices/console.h"

namespace core {

int GridRow(int k) {
  return kGridFirstRow + k / 16;
}

int GridColumn(int k) {
  const int m = k % 16;
  return 3 * m + 2 * (m / 4) + 1;
}

std::string OffsetLabel(int k) {
  if (k < 0 || k > 999) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", k);
    return text;
  }
  // Formed by hand: the label is drawn at every cursor move.
  return {static_cast<char>('0' + k / 100), static_cast<char>('0' + k / 10 % 10),
          static_cast<char>('0' + k % 10)};
}

std::string HexByte(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

bool IsHexDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::int32_t HexValue(std::string_view text) {
  std::int32_t value = 0;
  for (char c : text) {
    const int digit = (c >= '0' && c <= '9') ? c - '0' : c - 55;
    value = value * 16 + digit;
  }
  return value;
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

  DrawOffsetLine(offset, description, LabelColor, HighlightColor);
  if (!promptActive) {
    platform::SetColors(LabelColor);
    PutText(kPromptRow, 1, HelpLine);
  }
}

}  // namespace core
