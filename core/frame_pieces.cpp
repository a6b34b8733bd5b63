/*
 * Draws by placing the console's cursor, setting colors and writing, so each call leaves a cursor
 * position and current colors that the next one may build on. The static frame comes from tables
 * of pieces, while the offset line is put together anew at each call. DrawPickerRows reuses the
 * offset line and then writes its own rows over the frame.
 */
#include "core/frame_pieces.h"

#include <algorithm>
#include <string>

#include "core/byte_text.h"
#include "core/colors.h"
#include "core/keys.h"
#include "core/layout.h"
#include "core/profile.h"
#include "platform/devices/console.h"
#include "platform/run/program.h"

namespace core {

void PutText(int row, int column, std::string_view text) {
  platform::SetCursor(row, column);
  platform::WriteText(text);
}

void PutGlyphs(int row, int column, std::string_view bytes) {
  platform::SetCursor(row, column);
  platform::WriteGlyphs(bytes);
}

void DrawPieces(std::span<const ScreenPiece> pieces) {
  for (const ScreenPiece& piece : pieces) {
    platform::SetColors(piece.Color);
    // The repeated text is built once for each piece and then written on each of its rows: Times
    // 80 with Rows 1 gives one line of 80 glyphs, Times 1 with Rows 5 a column of five.
    std::string text;
    for (int i = 0; i < piece.Times; ++i) text += piece.Text;
    for (int row = piece.Row; row < piece.Row + piece.Rows; ++row) {
      platform::SetCursor(row, piece.Column);
      if (piece.LineEnd) {
        platform::WriteLine(text);
      } else {
        platform::WriteText(text);
      }
    }
  }
}

namespace {

// Order matters: the double line fills row 2 from column 1 to 80, and the cross then replaces its
// glyph at column 56.
constexpr ScreenPiece kFrameTop[] = {
    {1, 56, FrameColor, kBoxVertical},
    Across(2, 1, FrameColor, kBoxDoubleHorizontal, 80),
    {2, 56, FrameColor, kBoxDoubleCross},
};

constexpr ScreenPiece kFrameBottom[] = {
    Across(20, 1, FrameColor, kBoxHorizontal, 80),
    Line(kOffsetLineRow, 1, FrameColor, OffsetPlaceholder),
    {kPromptRow, 1, FrameColor, HelpLine},
    {kPromptRow, 64, LabelColor, ExitHintAtStart},
    Across(24, 1, FrameColor, kBoxDoubleHorizontal, 80),
};

}  // namespace

void DrawFrame(std::span<const ScreenPiece> programPieces) {
  platform::SelectTextMode();
  // Pieces set only their foreground, so the background chosen here is the one they are drawn on.
  platform::SetColors(0, BackgroundColor);
  platform::ClearText();
  DrawPieces(kFrameTop);
  DrawPieces(programPieces);
  DrawPieces(kFrameBottom);
  DrawFooter();
}

void DrawFooter() {
  platform::SetCursor(platform::kRows, 3);
  platform::SetColors(FooterColor);
  PrintFooter();
}

void DrawOffsetLine(int offset, std::string_view description, int captionColor, int textColor) {
  platform::SetCursor(kOffsetLineRow, 1);
  platform::SetColors(captionColor, BackgroundColor);
  platform::WriteText("Offset: ");
  platform::SetColors(textColor);
  // The label, the description and the blanks to the field's end go as one text (a text that does
  // not fit the rest of the row starts on the next), built in a buffer kept from call to call:
  // this row changes at every cursor move.
  static std::string text;
  // The field is never shorter than the description, so the subtraction below cannot wrap round.
  // With a field of 66, a description of 5 characters gets 61 blanks, which wipe what a longer one
  // left on the row.
  const std::size_t field = std::max(description.size(), std::size_t{kDescriptionField});
  text = OffsetLabel(offset);  // three digits: no allocation
  text += " - ";
  text += description;
  text.append(field - description.size(), ' ');
  platform::WriteGlyphs(text);
}

void DrawPickerRows(int offset, std::string_view description) {
  DrawOffsetLine(offset, description, FrameColor, FrameColor);
  // Written in FrameColor, which the offset line has just left as the current foreground.
  PutText(kPromptRow, 1, HelpLine);
  platform::SetColors(HighlightColor);
  PutText(kNameRow, 1, PickerInstruction);
}

void QuitOnAltQ(std::string_view token) {
  if (token == kTokenAltQ) platform::QuitWithAltQ();
}

}  // namespace core
