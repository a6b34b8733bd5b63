#include "platform/devices/console.h"

#include <algorithm>

#include "platform/devices/present.h"
#include "platform/devices/speaker.h"

namespace platform {
namespace {

ConsoleState console;
// The last row stamp given; ResetConsole keeps it, so that no stamp is given twice in a process.
std::uint64_t lastRowStamp = 0;

// The row shows otherwise than when it was last stamped.
void Stamp(int r) {
  console.rowStamp[r] = ++lastRowStamp;
}

Cell Blank() {
  return Cell{32, console.fg, console.bg};
}

void ScrollUp() {
  for (int r = 1; r < kScrollRows; ++r) {
    std::copy_n(console.cells[r], kColumns, console.cells[r - 1]);
    std::copy_n(console.drawn[r], kColumns, console.drawn[r - 1]);
  }
  std::fill_n(console.cells[kScrollRows - 1], kColumns, Blank());
  std::fill_n(console.drawn[kScrollRows - 1], kColumns, true);
  for (int r = 0; r < kScrollRows; ++r) Stamp(r);
}

// Column 1 of the next row. Row 24 scrolls the text area; row 25, outside it, stays put.
void LineEnd() {
  console.column = 1;
  if (console.row < kScrollRows) {
    ++console.row;
  } else if (console.row == kScrollRows) {
    ScrollUp();
  }
}

// Writes as glyphs the bytes that fit into the cursor's row from the cursor on (after a pending
// line end), and returns how many it wrote. The row is stamped once where any of its cells shows
// otherwise: a text is mostly written over itself.
std::size_t PutGlyphsInRow(std::string_view bytes) {
  if (console.column > kColumns) LineEnd();
  const int r = console.row - 1;
  const int first = console.column - 1;
  const int count = std::min(static_cast<int>(bytes.size()), kColumns - first);
  Cell* cells = console.cells[r] + first;
  bool* drawn = console.drawn[r] + first;
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    const Cell written{static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]), console.fg,
                       console.bg};
    if (!drawn[i] || cells[i] != written) {
      cells[i] = written;
      drawn[i] = true;
      changed = true;
    }
  }
  if (changed) Stamp(r);
  console.column += count;  // past column 80 the line end stays pending
  return static_cast<std::size_t>(count);
}

void PutGlyph(std::uint8_t code) {
  const char glyph = static_cast<char>(code);
  PutGlyphsInRow(std::string_view(&glyph, 1));
}

// The codes that WriteText acts on instead of showing their glyphs.
constexpr bool Acts(std::uint8_t code) {
  return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

void Clear() {
  for (int r = 0; r < kScrollRows; ++r) {
    std::fill_n(console.cells[r], kColumns, Blank());
    std::fill_n(console.drawn[r], kColumns, true);
    Stamp(r);
  }
  console.row = 1;
  console.column = 1;
}

void PutCode(std::uint8_t code) {
  switch (code) {
    case 7: Bell(); return;
    case 9:
      do PutGlyph(32);
      while (console.column <= kColumns && (console.column - 1) % 8 != 0);
      return;
    case 10:
    case 13: LineEnd(); return;
    case 11:
      console.row = 1;
      console.column = 1;
      return;
    case 12: Clear(); return;
    case 28: console.column = std::min(console.column + 1, kColumns); return;
    case 29: console.column = std::max(std::min(console.column, kColumns) - 1, 1); return;
    case 30: console.row = std::max(std::min(console.row, kScrollRows) - 1, 1); return;
    case 31: console.row = std::min(console.row + 1, kScrollRows); return;
    default: PutGlyph(code);
  }
}

// A text that does not fit into the rest of the row starts on the next row, unless the cursor is
// already in column 1.
void StartText(std::size_t length) {
  if (length > 0 && console.column > 1 &&
      console.column + static_cast<int>(length) - 1 > kColumns) {
    LineEnd();
  }
}

}  // namespace

void SelectTextMode() {
  if (console.textMode) return;
  console.textMode = true;
  StartScreen();
}

void SetColors(int fg, int bg) {
  console.fg = static_cast<std::uint8_t>(fg & 15);
  if (bg >= 0) console.bg = static_cast<std::uint8_t>(bg & 7);
}

void SetCursor(int row, int column) {
  console.row = std::clamp(row, 1, kRows);
  console.column = std::clamp(column, 1, kColumns);
}

void WriteText(std::string_view text) {
  StartText(text.size());
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && !Acts(static_cast<std::uint8_t>(text[run]))) ++run;
    if (run == 0) {
      PutCode(static_cast<std::uint8_t>(text.front()));
      text.remove_prefix(1);
      continue;
    }
    text.remove_prefix(PutGlyphsInRow(text.substr(0, run)));
  }
}

void WriteLine(std::string_view text) {
  WriteText(text);
  LineEnd();
}

void WriteGlyphs(std::string_view bytes) {
  StartText(bytes.size());
  while (!bytes.empty()) bytes.remove_prefix(PutGlyphsInRow(bytes));
}

void ClearText() {
  Clear();
}

int ReadCell(int row, int column) {
  const int code = CellAt(row, column).code;
  return code == 0 ? 32 : code;
}

const ConsoleState& Console() {
  return console;
}

const Cell& CellAt(int row, int column) {
  return console.cells[std::clamp(row, 1, kRows) - 1][std::clamp(column, 1, kColumns) - 1];
}

std::string RowText(int row) {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[c - 1] = static_cast<char>(CellAt(row, c).code);
  return text;
}

void ResetConsole() {
  console = ConsoleState{};
}

}  // namespace platform
