#include "core/prompt.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/byte_text.h"
#include "core/checked_write.h"
#include "core/colors.h"
#include "core/grid.h"
#include "core/keys.h"
#include "core/layout.h"
#include "core/message_row.h"
#include "platform/devices/console.h"

namespace core {
namespace {

void Label(std::string_view text) {
  platform::SetColors(LabelColor);
  platform::WriteText(text);
}

void Value(std::string_view text) {
  platform::SetColors(HighlightColor);
  platform::WriteText(text);
}

// An entry holds at most two hexadecimal digits, the new value of one byte.
constexpr int kEntryDigits = 2;

// Where a key that ends the prompt leads from the offset it edits.
enum class PromptMove : std::uint8_t { kNext, kPrevious, kRowUp, kRowDown, kEnd };

// The keys that end the prompt: where each leads, whether it drops the digits typed so far before
// it is taken (the arrows and Shift-Tab), and whether ending with it drops them (Tab, Right,
// Ctrl-C, Esc; Enter and the other moves keep two digits typed).
struct PromptEnd {
  std::string_view token;
  PromptMove move;
  bool dropsEntry;
  bool endDropsDigits;
};
constexpr PromptEnd kPromptEnds[] = {
    {kTokenEnter, PromptMove::kNext, false, false},
    {kTokenTab, PromptMove::kNext, false, true},
    {kTokenEsc, PromptMove::kEnd, false, true},
    {kTokenRight, PromptMove::kNext, true, true},
    {kTokenLeft, PromptMove::kPrevious, true, false},
    {kTokenShiftTab, PromptMove::kPrevious, true, false},
    {kTokenUp, PromptMove::kRowUp, true, false},
    {kTokenDown, PromptMove::kRowDown, true, false},
    {kTokenCtrlA, PromptMove::kRowDown, false, false},
    {kTokenCtrlB, PromptMove::kPrevious, false, false},
    {kTokenCtrlC, PromptMove::kNext, false, true},
    {kTokenCtrlD, PromptMove::kRowUp, false, false},
};

const PromptEnd* PromptEndOf(const KeyToken& token) {
  for (const PromptEnd& end : kPromptEnds) {
    if (token == end.token) return &end;
  }
  return nullptr;
}

// The offset a move leads to from offset k.
int NextOffsetOf(PromptMove move, int k, int recordLength) {
  switch (move) {
    case PromptMove::kNext: return k + 1;
    case PromptMove::kPrevious: return k - 1;
    case PromptMove::kRowUp: return RowUp(k, 0, recordLength);  // the prompt wraps over offset 0
    case PromptMove::kRowDown: return RowDown(k, 0, recordLength);
    case PromptMove::kEnd: break;
  }
  return kEndValueEntry;
}

// The character a key types into the field; 0 (no digit, no Backspace) for a key of two
// characters.
int TypedCode(const KeyToken& token) {
  return token.size() == 1 ? static_cast<unsigned char>(token[0]) : 0;
}

// The entry field: the digits, a dot for each digit still missing, and a blank.
void DrawField(const std::string& digits) {
  platform::SetCursor(kPromptRow, kPromptDigitsColumn);
  Value(digits + std::string(static_cast<std::size_t>(kEntryDigits) - digits.size(), '.') + " ");
}

// A digit is appended while the field shows fewer than two, Backspace takes the last one back
// while it shows one; anything else beeps. shown is the entry's length as last drawn. Returns
// whether the field is to be drawn again.
bool EditDigits(int code, int shown, std::string& digits) {
  if (IsHexDigit(code) && shown < kEntryDigits) {
    digits += static_cast<char>(code);
    return true;
  }
  if (code == kTokenBackspace[0] && shown > 0) {
    digits.pop_back();
    return true;
  }
  WarningBeep();
  return false;
}

struct EntryEnd {
  int nextOffset;      // the offset to edit next, or kEndValueEntry
  std::string digits;  // the two digits to apply; empty when the entry is dropped
};

// Reads keys into the entry field for offset k until a key ends the prompt.
EntryEnd ReadEntry(int k, int recordLength) {
  std::string digits;
  int shown = 0;  // length of the entry as last drawn; 0 once a key drops it
  bool draw = true;
  for (;;) {
    if (draw) {
      shown = static_cast<int>(digits.size());
      DrawField(digits);
    }
    const KeyToken token = ReadKeyToken(platform::CursorKeys::kMayWrite, DropNotice::kShown);
    if (const PromptEnd* end = PromptEndOf(token)) {
      if (end->dropsEntry) shown = 0;
      if (end->endDropsDigits || shown < kEntryDigits) digits.clear();
      return {NextOffsetOf(end->move, k, recordLength), std::move(digits)};
    }
    draw = EditDigits(TypedCode(token), shown, digits);
  }
}

// Writes the new value into the data file, and only once it is there reports the change on
// row 22, takes the digits as the cell's text and echoes a name byte on row 1. The byte is written
// only into the file the shown record was read from and only while the whole record on disk is
// the one the grid shows; otherwise the record is drawn anew and value entry ends.
void ApplyEntry(const EditorProfile& profile, LoopState& state, const std::string& digits) {
  const int k = state.CursorOffset;
  const auto b = static_cast<std::uint8_t>(HexValue(digits));
  const std::int64_t offset = profile.RecordBaseOf(profile.Context, state.EntryIndex) + k;
  const auto shown = static_cast<std::uint8_t>(HexValue(state.CellText));
  // The cursor waits on the message row, so that the report of a refused write lands below it,
  // on the prompt row.
  platform::SetCursor(kMessageRow, 1);
  std::string journalFailure;
  if (!WriteJournaled(profile, state, offset, shown, b, journalFailure)) {
    state.NextOffset = kEndValueEntry;
    return;
  }

  ShowChanged(k, state.CellText, digits, journalFailure);
  state.CellText = digits;
  EchoNameByte(profile, k, b);
}

}  // namespace

void EchoNameByte(const EditorProfile& profile, int k, std::uint8_t value) {
  if (k >= profile.NameEchoLimit) return;
  platform::SetCursor(kNameRow, k + kNameColumn);
  platform::SetColors(HighlightColor);
  platform::WriteGlyphs(std::string(1, static_cast<char>(value)));
}

void ValuePrompt(const EditorProfile& profile, LoopState& state) {
  platform::SetCursor(kPromptRow, 1);
  Label("Change from ");
  Value(state.CellText);
  Label(" to ");
  const EntryEnd end = ReadEntry(state.CursorOffset, profile.RecordLength);
  state.NextOffset = end.nextOffset;
  if (!end.digits.empty() && end.digits != state.CellText) ApplyEntry(profile, state, end.digits);
}

}  // namespace core
