#include "core/prompt.h"

#include <string>

#include "core/colors.h"
#include "core/grid.h"
#include "core/keys.h"
#include "platform/console.h"
#include "platform/files.h"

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

// Key codes of the prompt: arrows arrive as 4 up, 1 down, 2 left, 3 right; Shift-Tab as 2.
constexpr int kCodeDown = 1;
constexpr int kCodeLeft = 2;
constexpr int kCodeRight = 3;
constexpr int kCodeUp = 4;
constexpr int kCodeRefused = 47;

// Writes only into the file the shown record was read from; any other ends with the report.
void WriteBack(const EditorProfile& profile, const LoopState& state, std::uint8_t value) {
  platform::ByteFile file = platform::OpenLoadedByteFile(profile.WriteFileName, state.LoadedFile);
  platform::WriteByteAt(file, profile.RecordBaseOf(state.EntryIndex) + state.CursorOffset, value);
  platform::CloseByteFile(file);
}

}  // namespace

std::int32_t HexValue(std::string_view text) {
  std::int32_t value = 0;
  for (char c : text) {
    const int digit = (c >= '0' && c <= '9') ? c - '0' : c - 55;
    value = value * 16 + digit;
  }
  return value;
}

void ValuePrompt(const EditorProfile& profile, LoopState& state) {
  platform::SetCursor(23, 1);
  Label("Change from ");
  Value(state.CellText);
  Label(" to ");

  const int k = state.CursorOffset;
  std::string entry;
  int n = 0;  // length of the entry as last drawn
  bool draw = true;
  for (bool finished = false; !finished;) {
    if (draw) {
      n = static_cast<int>(entry.size());
      platform::SetCursor(23, 19);
      Value(entry + std::string(static_cast<std::size_t>(2 - n), '.') + " ");
    }
    draw = false;
    const KeyToken token = ReadKeyToken();
    int c;
    if (token == "BT") {
      c = kCodeLeft;
      n = 0;
    } else if (token.size() == 2 && token[0] == 'K') {
      c = (token[1] - '0') / 2;
      n = 0;
    } else if (token.size() > 1) {
      c = kCodeRefused;
    } else {
      c = static_cast<unsigned char>(token[0]);
    }

    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
      if (n < 2) {
        entry += static_cast<char>(c);
        draw = true;
      } else {
        WarningBeep();
      }
    } else if (c == 8) {
      if (n > 0) {
        entry.pop_back();
        draw = true;
      } else {
        WarningBeep();
      }
    } else if (c == 9 || c == kCodeRight) {
      n = 0;
      state.NextOffset = k + 1;
      finished = true;
    } else if (c == 27) {
      n = 0;
      state.NextOffset = kEndValueEntry;
      finished = true;
    } else if (c == kCodeUp) {
      int next = k - 16;
      if (next < 0) {
        while (next < profile.RecordLength) next += 16;
        next -= 16;
      }
      state.NextOffset = next;
      finished = true;
    } else if (c == kCodeDown) {
      int next = k + 16;
      if (next > profile.RecordLength - 1) {
        while (next > 15) next -= 16;
      }
      state.NextOffset = next;
      finished = true;
    } else if (c == kCodeLeft) {
      state.NextOffset = k - 1;
      finished = true;
    } else if (c == 13) {
      state.NextOffset = k + 1;
      finished = true;
    } else {
      WarningBeep();
    }
  }

  if (n < 2) entry = state.CellText;
  if (entry == state.CellText) return;

  const auto b = static_cast<std::uint8_t>(HexValue(entry));
  // The byte is in the file before its message shows: a refused write leaves no message, and
  // its report starts below row 22 as the message would have.
  platform::SetCursor(22, 1);
  WriteBack(profile, state, b);
  Label("Offset ");
  Value(OffsetLabel(k));
  Label(" changed from ");
  Value(state.CellText);
  Label(" to ");
  Value(entry);
  state.CellText = entry;
  if (k < profile.NameEchoLimit) {
    platform::SetCursor(1, k + 2);
    platform::SetColors(HighlightColor);
    // A byte is shown as its glyph: a control code must not move the cursor or clear the screen.
    platform::WriteGlyphs(std::string(1, static_cast<char>(b)));
  }
}

}  // namespace core
