#include "core/keys.h"

#include <optional>

#include "core/colors.h"
#include "core/layout.h"
#include "platform/devices/console.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/speaker.h"

namespace core {
namespace {

// The footer is kept scrambled: each character's code plus kFooterOffset, and then the offset
// itself, which unscrambles to 0 and ends the text.
constexpr int kFooterOffset = 43;
constexpr int kFooter[] = {109, 164, 159, 144, 75,  144, 143, 148, 159, 154, 157, 158,          75,
                           145, 154, 157, 75,  108, 110, 112, 89,  111, 108, 127, 75,           140,
                           153, 143, 75,  125, 122, 126, 127, 112, 125, 89,  111, 108,          127,
                           75,  75,  88,  75,  75,  144, 161, 144, 157, 164, 75,  142,          147,
                           140, 153, 146, 144, 75,  148, 158, 75,  162, 157, 148, 159,          159,
                           144, 153, 75,  140, 159, 75,  154, 153, 142, 144, 89,  kFooterOffset};

// A key as its token: one character, or code 0 and the extended code; letters upper-cased (the
// extended code too where it falls on a letter's code).
KeyToken TokenOf(const platform::PcKey& key) {
  char code = static_cast<char>(key.code);
  if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 32);
  return key.extended ? KeyToken{'\0', code} : KeyToken(1, code);
}

// The token of a two-character key: the keys the editor acts on by name, any other unchanged.
KeyToken NamedExtendedKey(const KeyToken& key) {
  switch (static_cast<unsigned char>(key[1])) {
    case platform::kKeyShiftTab: return KeyToken(kTokenShiftTab);
    case platform::kKeyAltQ: return KeyToken(kTokenAltQ);
    case platform::kKeyUp: return KeyToken(kTokenUp);
    case platform::kKeyLeft: return KeyToken(kTokenLeft);
    case platform::kKeyRight: return KeyToken(kTokenRight);
    case platform::kKeyDown: return KeyToken(kTokenDown);
    default: return key;
  }
}

// Row 22, the cursor and the current colors as they were before the drop notice.
struct HeldRow {
  platform::Cell cells[platform::kColumns];
  int row = 1;
  int column = 1;
  int fg = 0;
  int bg = 0;
};

void WriteCell(int row, int column, const platform::Cell& cell) {
  platform::SetColors(cell.fg, cell.bg);
  platform::SetCursor(row, column);
  platform::WriteGlyphs(std::string(1, static_cast<char>(cell.code)));
}

// The cursor and the colors back as held; a line end pending after column 80 is made pending
// again by writing that cell once more.
void PutBackCursor(const HeldRow& held) {
  if (held.column > platform::kColumns) {
    WriteCell(held.row, platform::kColumns, platform::CellAt(held.row, platform::kColumns));
  } else {
    platform::SetCursor(held.row, held.column);
  }
  platform::SetColors(held.fg, held.bg);
}

HeldRow ShowDropNotice() {
  const platform::ConsoleState& console = platform::Console();
  HeldRow held;
  for (int c = 0; c < platform::kColumns; ++c) held.cells[c] = console.cells[kMessageRow - 1][c];
  held.row = console.row;
  held.column = console.column;
  held.fg = console.fg;
  held.bg = console.bg;
  std::string text(kDropNotice);
  text.resize(kScreenWidth, ' ');
  platform::SetColors(LabelColor, BackgroundColor);
  platform::SetCursor(kMessageRow, 1);
  platform::WriteText(text);
  PutBackCursor(held);
  return held;
}

void GiveBackRow(const HeldRow& held) {
  for (int c = 0; c < platform::kColumns; ++c) WriteCell(kMessageRow, c + 1, held.cells[c]);
  PutBackCursor(held);
}

}  // namespace

KeyToken ReadKeyToken(platform::CursorKeys cursorKeys, DropNotice notice) {
  std::optional<HeldRow> held;
  platform::PcKey pressed = platform::ReadKey(cursorKeys);
  for (; pressed == platform::kKeysDropped; pressed = platform::ReadKey(cursorKeys)) {
    if (notice == DropNotice::kShown && !held) held = ShowDropNotice();
  }
  if (held) GiveBackRow(*held);
  const KeyToken key = TokenOf(pressed);
  return key.size() == 2 ? NamedExtendedKey(key) : key;
}

KeyToken NormaliseToken(const KeyToken& token) {
  if (token.size() == 2 && token[0] == 'K') return token.substr(1);
  return token;
}

void WarningBeep() {
  platform::Bell();
  platform::PlayTone(40, 0.5);
  platform::PlayTone(70, 0.5);
  platform::PlayTone(50, 0.5);
}

void PrintFooter() {
  for (int code : kFooter) {
    const int c = code - kFooterOffset;
    if (c == 0) break;
    platform::WriteText(std::string(1, static_cast<char>(c)));
  }
}

}  // namespace core
