#include "platform/terminal/frame_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/console.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/utf8.h"
#include "tests/terminal/model_terminal.h"

namespace {

using model_terminal::Escaped;
using model_terminal::ModelTerminal;
using model_terminal::XtermColumn;
using model_terminal::XtermCursor;

using platform::Cell;
using platform::kColumns;
using platform::kRows;
using platform::terminal::Capabilities;
using platform::terminal::ColorMode;
using platform::terminal::FrameCells;
using platform::terminal::FrameWriter;
using platform::terminal::kRowsBelowLimit;

// The strings of an xterm-like terminal description, with UTF-8 glyphs or, for a terminal without
// UTF-8, ASCII and the line-drawing set.
Capabilities XtermLike(ColorMode colors, bool utf8 = true) {
  Capabilities caps;
  caps.cursorAddress = XtermCursor;
  caps.clearScreen = "\x1b[H\x1b[2J";
  caps.clearToLineEnd = "\x1b[K";
  caps.backColorErase = true;
  caps.resetAttributes = "\x1b[0m";
  caps.bold = "\x1b[1m";
  caps.reverse = "\x1b[7m";
  caps.enterAcs = "\x1b(0";
  caps.exitAcs = "\x1b(B";
  caps.colors = colors;
  for (int color = 0; color < 16; ++color) {
    char text[16];
    std::snprintf(text, sizeof text, color < 8 ? "\x1b[3%dm" : "\x1b[9%dm", color % 8);
    caps.foreground[color] = text;
    if (color < 8) {
      std::snprintf(text, sizeof text, "\x1b[4%dm", color);
      caps.background[color] = text;
    }
  }
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    if (utf8) {
      platform::terminal::EncodeUtf8(platform::terminal::Cp437ToUnicode(byte), caps.glyph[code]);
    } else {
      const platform::terminal::NarrowGlyph narrow = platform::terminal::Cp437Narrow(byte);
      caps.glyph[code] = std::string(1, narrow.ch);
      caps.glyphAcs[code] = narrow.lineDrawing;
    }
  }
  return caps;
}

std::unique_ptr<FrameWriter> WriterFor(const Capabilities& caps) {
  auto writer = std::make_unique<FrameWriter>();
  platform::terminal::SetUpFrameWriter(*writer, caps);
  return writer;
}

// Bytes with the control characters spelled out, so that a failure shows what differs.
// An editor screen on blue: a title, a rule of box glyphs, a grid row of four bytes with one
// highlighted, the offset line with its description, and the help line; row 25 stays black.
struct EditorScreen {
  int highlight = 1;
  const char* values[4] = {"16", "1D", "24", "2B"};
  int offset = 1;
  const char* description = "Unknown";
  const char* help = "ARROWS - move cursor      ENTER - change bit";
};

constexpr int kCursorRow = 22;  // where the editor parks the cursor, 0-based
constexpr int kCursorColumn = 63;

void Draw(const EditorScreen& screen, FrameCells& cells) {
  using namespace platform;
  ResetConsole();
  SetColors(7, 1);
  ClearText();
  SetCursor(1, 1);
  SetColors(14, 1);
  WriteText(" Demo ");
  SetCursor(2, 1);
  SetColors(9, 1);
  WriteGlyphs(std::string(kColumns, '\xCD'));
  SetCursor(3, 1);
  SetColors(7, 1);
  for (const char* value : screen.values) WriteText(std::string(" ") + value);
  SetCursor(3, 3 * screen.highlight + 1);
  SetColors(1, 7);
  WriteText(std::string(" ") + screen.values[screen.highlight] + " ");
  char offset[8];
  std::snprintf(offset, sizeof offset, "%03d", screen.offset);
  SetCursor(21, 1);
  SetColors(15, 1);
  WriteText("Offset: ");
  SetColors(14, 1);
  WriteText(offset);
  SetColors(15, 1);
  WriteText(std::string(" - ") + screen.description);
  SetCursor(23, 1);
  WriteText(screen.help);
  std::memcpy(cells, Console().cells, sizeof(Console().cells));
}

// What a cell of the console must show: ANSI color numbers as the palette maps to them, bold for
// the bright colors with 8 colors, reverse video for the highlight without colors.
ModelTerminal::Shown Expected(const Capabilities& caps, const Cell& cell) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  ModelTerminal::Shown shown;
  shown.glyph = caps.glyph[cell.code];
  shown.acs = caps.glyphAcs[cell.code];
  switch (caps.colors) {
    case ColorMode::kNone: shown.reverse = cell.bg == 7; break;
    case ColorMode::kEight:
      shown.fg = kAnsi[cell.fg % 8];
      shown.bold = cell.fg >= 8;
      shown.bg = kAnsi[cell.bg];
      break;
    case ColorMode::kSixteen:
    case ColorMode::kPalette256:
      shown.fg = kAnsi[cell.fg % 8] + (cell.fg >= 8 ? 8 : 0);
      shown.bg = kAnsi[cell.bg];
      break;
  }
  return shown;
}

// Checks that the model shows cells and has the cursor at row, column. A blank that is not
// reversed shows only its background.
void ExpectShows(const ModelTerminal& terminal, const Capabilities& caps, const FrameCells& cells,
                 int row, int column, int rows = kRows) {
  int differ = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const ModelTerminal::Shown want = Expected(caps, cells[r][c]);
      const ModelTerminal::Shown& got = terminal.cells[r][c];
      const bool blank = want.glyph == " " && !want.acs && !want.reverse;
      const bool alike = got.glyph == want.glyph && got.acs == want.acs &&
                         got.reverse == want.reverse && got.bg == want.bg &&
                         (blank || (got.fg == want.fg && got.bold == want.bold));
      if (!alike && differ++ == 0) {
        ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << " shows \"" << got.glyph
                      << "\" fg " << got.fg << " bg " << got.bg << " reverse " << got.reverse
                      << ", wanted \"" << want.glyph << "\" fg " << want.fg << " bg " << want.bg
                      << " reverse " << want.reverse;
      }
    }
  }
  EXPECT_EQ(differ, 0) << "cells that show otherwise";
  EXPECT_EQ(terminal.row, row);
  EXPECT_EQ(terminal.column, column);
}

struct ModeCase {
  const char* name;
  ColorMode colors;
  // The bytes of each change below, whole where they are short enough to read. The size of a
  // plain move guards against the output of the most frequent frame growing.
  std::size_t plainMoveSize;
  std::string plainMove;
  std::string longerDescription;
  std::string shorterDescription;
  std::string edit;
  std::size_t fullRedrawSize;
  std::string fullRedrawStart;  // up to the rule of box glyphs
  std::string fullRedrawEnd;    // from the grid on
};

const ModeCase kModes[] = {
    {"16 colors", ColorMode::kSixteen, 51,
     "\x1b[3;4H\x1b[44m 1D\x1b[34;47m 24 \x1b[21;11H\x1b[93;44m2\x1b[23;64H",
     "\x1b[21;11H4 \x1b[97m- Name pointer (low byte)\x1b[3;7H \x1b[37m24\x1b[34;47m 2B \x1b[23;64H",
     "\x1b[3;7H 24 \x1b[37;44m2B \x1b[21;11H\x1b[93m2 \x1b[97m- Unknown\x1b[K\x1b[23;64H",
     "\x1b[23;1HARROWS - move cursor\x1b[23;35Hchange bit\x1b[3;8H\x1b[34;47m4A\x1b[23;64H", 436,
     "\x1b[0;37;44m\x1b[H\x1b[2J \x1b[93mDemo\x1b[2;1H\x1b[94m",
     "\x1b[3;2H\x1b[37m16\x1b[34;47m 1D \x1b[37;44m24 2B\x1b[21;1H\x1b[97mOffset: \x1b[93m001 "
     "\x1b[97m- Unknown\x1b[23;1HARROWS - move cursor      ENTER - change bit\x1b[25;1H"
     "\x1b[37;40m\x1b[K\x1b[23;64H"},
    {"8 colors", ColorMode::kEight, 53,
     "\x1b[3;4H\x1b[44m 1D\x1b[34;47m 24 \x1b[21;11H\x1b[1;33;44m2\x1b[23;64H",
     "\x1b[21;11H4 \x1b[37m- Name pointer (low byte)\x1b[3;7H \x1b[0;37;44m24\x1b[34;47m 2B "
     "\x1b[23;64H",
     "\x1b[3;7H 24 \x1b[37;44m2B \x1b[21;11H\x1b[1;33m2 \x1b[37m- Unknown\x1b[K\x1b[23;64H",
     "\x1b[23;1HARROWS - move cursor\x1b[23;35Hchange bit\x1b[3;8H\x1b[0;34;47m4A\x1b[23;64H", 444,
     "\x1b[0;37;44m\x1b[H\x1b[2J \x1b[1;33mDemo\x1b[2;1H\x1b[34m",
     "\x1b[3;2H\x1b[0;37;44m16\x1b[34;47m 1D \x1b[37;44m24 2B\x1b[21;1H\x1b[1mOffset: \x1b[33m001 "
     "\x1b[37m- Unknown\x1b[23;1HARROWS - move cursor      ENTER - change bit\x1b[25;1H"
     "\x1b[0;37;40m\x1b[K\x1b[23;64H"},
    // Without colors only the highlight shows, in reverse video.
    {"no color", ColorMode::kNone, 34, "\x1b[21;11H2\x1b[3;4H 1D\x1b[7m 24 \x1b[23;64H",
     "\x1b[21;11H\x1b[0m4 - Name pointer (low byte)\x1b[3;7H 24\x1b[7m 2B \x1b[23;64H",
     "\x1b[3;7H 24 \x1b[0m2B \x1b[21;11H2 - Unknown\x1b[K\x1b[23;64H",
     "\x1b[23;1HARROWS - move cursor\x1b[23;35Hchange bit\x1b[3;8H\x1b[7m4A\x1b[23;64H", 374,
     "\x1b[0m\x1b[H\x1b[2J Demo\x1b[2;1H",
     "\x1b[3;2H16\x1b[7m 1D \x1b[0m24 2B\x1b[21;1HOffset: 001 - Unknown\x1b[23;1HARROWS - move "
     "cursor      ENTER - change bit\x1b[23;64H"},
};

void PrintTo(const ModeCase& mode, std::ostream* out) {
  *out << mode.name;
}

class FrameWriterModes : public testing::TestWithParam<ModeCase> {};

// The frames a session sends, from the first one on, each checked byte for byte and on the model
// terminal.
struct Step {
  const char* name;
  EditorScreen screen;
  const std::string* expected;  // not checked where null
};

// The screens after the first one: a plain move, moves that change the description, the value
// prompt and an edit.
std::vector<Step> EditorSteps(const ModeCase& mode) {
  EditorScreen start;
  EditorScreen moved = start;
  moved.highlight = 2;
  moved.offset = 2;
  EditorScreen described = moved;
  described.highlight = 3;
  described.offset = 4;
  described.description = "Name pointer (low byte)";
  EditorScreen prompting = moved;
  prompting.help = "Change from 24 to ..      ENTER - save bit";
  EditorScreen edited = moved;
  edited.values[2] = "4A";
  return {
      {"plain move", moved, &mode.plainMove},
      {"move to a longer description", described, &mode.longerDescription},
      {"move to a shorter description", moved, &mode.shorterDescription},
      {"value prompt", prompting, nullptr},
      {"edit", edited, &mode.edit},
  };
}

TEST_P(FrameWriterModes, EditorChangesSendTheirBytes) {
  const ModeCase& mode = GetParam();
  const Capabilities caps = XtermLike(mode.colors);
  auto writer = WriterFor(caps);
  ModelTerminal terminal;
  FrameCells shown;
  Draw(EditorScreen{}, shown);
  const std::string& first =
      platform::terminal::WriteFrame(*writer, nullptr, shown, kCursorRow, kCursorColumn);
  EXPECT_EQ(first.size(), mode.fullRedrawSize) << "full redraw";
  EXPECT_EQ(Escaped(first.substr(0, mode.fullRedrawStart.size())), Escaped(mode.fullRedrawStart));
  // The rule between them is 80 glyphs of 3 bytes each.
  EXPECT_EQ(first.size(), mode.fullRedrawStart.size() + 240 + mode.fullRedrawEnd.size());
  EXPECT_TRUE(first.ends_with(mode.fullRedrawEnd)) << Escaped(first);
  terminal.Feed(first);
  ExpectShows(terminal, caps, shown, kCursorRow, kCursorColumn);
  for (const Step& step : EditorSteps(mode)) {
    SCOPED_TRACE(step.name);
    FrameCells next;
    Draw(step.screen, next);
    const std::string& bytes =
        platform::terminal::WriteFrame(*writer, &shown, next, kCursorRow, kCursorColumn);
    if (step.expected) {
      EXPECT_EQ(Escaped(bytes), Escaped(*step.expected));
    }
    if (step.expected == &mode.plainMove) {
      EXPECT_EQ(bytes.size(), mode.plainMoveSize);
    }
    terminal.Feed(bytes);
    ExpectShows(terminal, caps, next, kCursorRow, kCursorColumn);
    std::memcpy(shown, next, sizeof shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameWriterModes, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase>& param) {
                           std::string name = param.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// A terminal without UTF-8 shows box glyphs from the line-drawing set: the writer enters it before
// them and leaves it before other glyphs, and knows that this sgr0 leaves it too.
TEST(FrameWriter, LineDrawingSetOnlyWhereItsGlyphsAre) {
  Capabilities caps = XtermLike(ColorMode::kEight, false);
  caps.resetAttributes = "\x1b(B\x1b[m";
  auto writer = WriterFor(caps);
  ModelTerminal terminal;
  FrameCells shown;
  Draw(EditorScreen{}, shown);
  const std::string& first =
      platform::terminal::WriteFrame(*writer, nullptr, shown, kCursorRow, kCursorColumn);
  EXPECT_TRUE(
      first.starts_with("\x1b(B\x1b[0;37;44m\x1b[H\x1b[2J \x1b[1;33mDemo\x1b[2;1H\x1b[34m\x1b(0" +
                        std::string(kColumns, 'q') + "\x1b[3;2H\x1b(B\x1b[0;37;44m16"))
      << Escaped(first);
  terminal.Feed(first);

  // A corner, then text after it in a look that needs sgr0, then a corner again.
  FrameCells next;
  std::memcpy(next, shown, sizeof next);
  next[1][9] = Cell{218, 9, 1};  // a box corner in bright blue, bold with 8 colors
  next[1][10] = Cell{'A', 7, 1};
  next[1][11] = Cell{191, 9, 1};
  const std::string& bytes =
      platform::terminal::WriteFrame(*writer, &shown, next, kCursorRow, kCursorColumn);
  EXPECT_EQ(
      Escaped(bytes),
      Escaped("\x1b[2;10H\x1b[1;34;44m\x1b(0l\x1b(B\x1b[0;37;44mA\x1b[1;34m\x1b(0k\x1b[23;64H"));
  terminal.Feed(bytes);
  ExpectShows(terminal, caps, next, kCursorRow, kCursorColumn);

  // What the terminal shows may have changed (after a stop): the next frame sets everything.
  platform::terminal::ForgetTerminalState(*writer);
  next[20][10] = Cell{'9', 14, 1};
  std::memcpy(shown, next, sizeof next);
  next[20][10] = Cell{'8', 14, 1};
  EXPECT_EQ(
      Escaped(platform::terminal::WriteFrame(*writer, &shown, next, kCursorRow, kCursorColumn)),
      Escaped("\x1b[21;11H\x1b(B\x1b[0;1;33;44m8\x1b[23;64H"));
}

// Without "bce" clearing gives the terminal's own background, which only looks without colors
// have; the writer then writes every cell instead.
TEST(FrameWriter, WholeScreenTakesTheShorterWay) {
  const struct {
    const char* name;
    ColorMode colors;
    bool backColorErase;
    bool clears;
  } cases[] = {
      {"16 colors with bce", ColorMode::kSixteen, true, true},
      {"16 colors without bce", ColorMode::kSixteen, false, false},
      {"no color without bce", ColorMode::kNone, false, true},
  };
  FrameCells cells;
  Draw(EditorScreen{}, cells);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capabilities caps = XtermLike(c.colors);
    caps.backColorErase = c.backColorErase;
    auto writer = WriterFor(caps);
    const std::string& bytes =
        platform::terminal::WriteFrame(*writer, nullptr, cells, kCursorRow, kCursorColumn);
    EXPECT_EQ(bytes.find("\x1b[2J") != std::string::npos, c.clears);
    EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, c.backColorErase) << "row 25";
    ModelTerminal terminal;
    for (auto& row : terminal.cells) {
      for (auto& cell : row) cell.glyph = "?";  // what the screen showed before
    }
    terminal.Feed(bytes);
    ExpectShows(terminal, caps, cells, kCursorRow, kCursorColumn);
  }
}

// Where the terminal repeats the character written last (REP), a run of one ASCII glyph goes as
// the glyph and the repeat; cells that already show it end the run. A run whose repeat
// is no shorter (Esc [ 4 b for four letters) goes as it is, and so do glyphs of several bytes
// (which some terminals with REP do not repeat) and of the line-drawing set.
TEST(FrameWriter, RunsOfAnAsciiGlyphGoAsRepeats) {
  Capabilities caps = XtermLike(ColorMode::kSixteen);
  caps.repeatsLast = true;
  auto writer = WriterFor(caps);
  ModelTerminal terminal;
  FrameCells shown;
  Draw(EditorScreen{}, shown);
  std::string rule;
  for (int c = 0; c < kColumns; ++c) rule += "═";
  const std::string& first =
      platform::terminal::WriteFrame(*writer, nullptr, shown, kCursorRow, kCursorColumn);
  EXPECT_NE(first.find("\x1b[2;1H\x1b[94m" + rule + "\x1b[3;2H"), std::string::npos)
      << Escaped(first);
  terminal.Feed(first);
  ExpectShows(terminal, caps, shown, kCursorRow, kCursorColumn);

  std::string lines;
  for (int c = 0; c < kColumns; ++c) lines += "─";
  const struct {
    const char* name;
    int row, from, to;  // 0-based; the cells from..to-1
    Cell cell;
    std::string bytes;
  } changes[] = {
      // Columns 11 to 40 of the rule as "="; then 5 to 60 around the 30 that show it.
      {"a run", 1, 10, 40, {'=', 9, 1}, "\x1b[2;11H\x1b[94;44m=\x1b[29b\x1b[23;64H"},
      {"around cells that show it",
       1,
       4,
       60,
       {'=', 9, 1},
       "\x1b[2;5H=\x1b[5b\x1b[2;41H=\x1b[19b\x1b[23;64H"},
      {"too short to repeat", 21, 0, 4, {'x', 7, 1}, "\x1b[22;1H\x1b[37mxxxx\x1b[23;64H"},
      {"six letters", 21, 0, 6, {'y', 7, 1}, "\x1b[22;1Hy\x1b[5b\x1b[23;64H"},
      {"box glyphs", 1, 0, 80, {196, 9, 1}, "\x1b[2;1H\x1b[94m" + lines + "\x1b[23;64H"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    FrameCells next;
    std::memcpy(next, shown, sizeof next);
    for (int c = change.from; c < change.to; ++c) next[change.row][c] = change.cell;
    const std::string& bytes =
        platform::terminal::WriteFrame(*writer, &shown, next, kCursorRow, kCursorColumn);
    EXPECT_EQ(Escaped(bytes), Escaped(change.bytes));
    terminal.Feed(bytes);
    ExpectShows(terminal, caps, next, kCursorRow, kCursorColumn);
    std::memcpy(shown, next, sizeof shown);
  }

  Capabilities lineSet = XtermLike(ColorMode::kEight, false);
  lineSet.repeatsLast = true;
  Draw(EditorScreen{}, shown);
  // The writer owns the bytes it returns: it must outlive them.
  const auto lineSetWriter = WriterFor(lineSet);
  const std::string& drawn =
      platform::terminal::WriteFrame(*lineSetWriter, nullptr, shown, kCursorRow, kCursorColumn);
  EXPECT_NE(drawn.find("\x1b(0" + std::string(kColumns, 'q')), std::string::npos) << Escaped(drawn);
}

// Where the terminal has a column address ("hpa") and a next line ("nel"), a move along the row
// or from a known place to the start of the next row takes the shorter of them and the cursor
// address.
TEST(FrameWriter, MovesTakeTheShortestForm) {
  Capabilities caps = XtermLike(ColorMode::kSixteen);
  caps.columnAddress = XtermColumn;
  caps.nextLine =
      "\x1b"
      "E";
  auto writer = WriterFor(caps);
  ModelTerminal terminal;
  FrameCells shown;
  Draw(EditorScreen{}, shown);
  const std::string& first =
      platform::terminal::WriteFrame(*writer, nullptr, shown, kCursorRow, kCursorColumn);
  EXPECT_NE(first.find(" \x1b[93mDemo\x1b"
                       "E\x1b[94m═"),
            std::string::npos)
      << Escaped(first);
  terminal.Feed(first);
  ExpectShows(terminal, caps, shown, kCursorRow, kCursorColumn);

  FrameCells next;
  std::memcpy(next, shown, sizeof next);
  next[2][2] = Cell{'X', 7, 1};
  next[2][40] = Cell{'Y', 7, 1};
  next[3][0] = Cell{'Z', 7, 1};
  const std::string& bytes =
      platform::terminal::WriteFrame(*writer, &shown, next, kCursorRow, kCursorColumn);
  EXPECT_EQ(Escaped(bytes), Escaped("\x1b[3;3H\x1b[44mX\x1b[41GY\x1b"
                                    "EZ\x1b[23;64H"));
  terminal.Feed(bytes);
  ExpectShows(terminal, caps, next, kCursorRow, kCursorColumn);
}

// Changes next at random: mostly a few cells, now and then hundreds or nearly all of them, or the
// whole screen blanked in one color with a few cells on it. Most cells of a change share a look.
void RandomChange(std::mt19937& random, FrameCells& next) {
  // Codes that stress the writer: blanks of three kinds, text, box glyphs of both line sets.
  static constexpr std::uint8_t kCodes[] = {32, 0, 255, 'A', '7', 205, 196, 179, 218, 219, 4, 1};
  const auto kind = static_cast<unsigned>(random() % 9);
  const unsigned fg = random() % 16;
  const unsigned bg = random() % 8;
  if (kind == 7) {
    for (auto& row : next) {
      for (Cell& cell : row)
        cell = Cell{32, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
    }
  }
  if (kind == 8) {  // a run of one glyph along a row, up to its end at times
    Cell* row = next[random() % kRows];
    const auto start = static_cast<unsigned>(random() % kColumns);
    const unsigned end =
        std::min<unsigned>(kColumns, start + 1 + static_cast<unsigned>(random() % 90));
    const Cell run = {kCodes[random() % sizeof kCodes], static_cast<std::uint8_t>(fg),
                      static_cast<std::uint8_t>(bg)};
    for (unsigned c = start; c < end; ++c) row[c] = run;
  }
  const unsigned count = kind < 5 || kind >= 7 ? static_cast<unsigned>(1 + random() % 6)
                         : kind == 5           ? 400
                                               : 1800;
  for (unsigned i = 0; i < count; ++i) {
    Cell& cell = next[random() % kRows][random() % kColumns];
    cell.code = kCodes[random() % sizeof kCodes];
    cell.fg = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 16 : fg);
    cell.bg = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 8 : bg);
  }
}

// Random changes of every size on terminals of every kind the writer serves: after each frame the
// terminal shows the console, whatever way of writing it the writer chose.
TEST(FrameWriter, AnyChangeLeavesTheTerminalShowingTheFrame) {
  struct Variant {
    const char* name;
    Capabilities caps;
  };
  Variant variants[] = {
      {"16 colors", XtermLike(ColorMode::kSixteen)},
      {"8 colors", XtermLike(ColorMode::kEight)},
      {"no color", XtermLike(ColorMode::kNone)},
      {"8 colors, line drawing", XtermLike(ColorMode::kEight, false)},
      {"16 colors, line drawing, no bce", XtermLike(ColorMode::kSixteen, false)},
      {"no color, no clearing", XtermLike(ColorMode::kNone, false)},
      {"16 colors, repeats", XtermLike(ColorMode::kSixteen)},
      {"no color, repeats, no clearing", XtermLike(ColorMode::kNone)},
      {"8 colors, line drawing, repeats", XtermLike(ColorMode::kEight, false)},
      {"16 colors, short moves", XtermLike(ColorMode::kSixteen)},
      {"no color, line drawing, short moves, no clearing", XtermLike(ColorMode::kNone, false)},
  };
  variants[3].caps.resetAttributes = "\x1b(B\x1b[m";
  variants[4].caps.backColorErase = false;
  variants[5].caps.clearScreen.clear();
  variants[5].caps.clearToLineEnd.clear();
  for (int i = 6; i < 9; ++i) variants[i].caps.repeatsLast = true;
  variants[7].caps.clearScreen.clear();
  variants[7].caps.clearToLineEnd.clear();
  for (int i = 9; i < 11; ++i) {
    variants[i].caps.columnAddress = XtermColumn;
    variants[i].caps.nextLine =
        "\x1b"
        "E";
    variants[i].caps.repeatsLast = true;
  }
  variants[10].caps.clearScreen.clear();
  variants[10].caps.clearToLineEnd.clear();
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    auto writer = WriterFor(variant.caps);
    std::mt19937 random(11);
    ModelTerminal terminal;
    FrameCells shown;
    Draw(EditorScreen{}, shown);
    terminal.Feed(
        platform::terminal::WriteFrame(*writer, nullptr, shown, kCursorRow, kCursorColumn));
    for (int frame = 0; frame < 300 && !testing::Test::HasFailure(); ++frame) {
      FrameCells next;
      std::memcpy(next, shown, sizeof next);
      RandomChange(random, next);
      const int row = static_cast<int>(random() % kRows);
      const int column = static_cast<int>(random() % kColumns);
      const bool whole = random() % 20 == 0;
      if (whole) platform::terminal::ForgetTerminalState(*writer);
      terminal.Feed(
          platform::terminal::WriteFrame(*writer, whole ? nullptr : &shown, next, row, column));
      SCOPED_TRACE("frame " + std::to_string(frame));
      ExpectShows(terminal, variant.caps, next, row, column);
      std::memcpy(shown, next, sizeof shown);
    }
  }
}

// The text of the rows below the frame, as the session takes it from the lines below the screen.
// (clang-tidy 14 takes the index of the implicit copy of an array member for a reserved name.)
struct RowsBelow {  // NOLINT(bugprone-reserved-identifier)
  int count = 0;
  std::string text[kRowsBelowLimit];
};

// Writes the frame next with the rows below it, which go into its cells.
const std::string& WriteWithBelow(platform::terminal::FrameWriter& writer,
                                  const FrameCells* previous, FrameCells& next,
                                  const RowsBelow& below) {
  for (int i = 0; i < below.count; ++i) platform::terminal::SetRowBelow(next, i, below.text[i]);
  return platform::terminal::WriteFrame(writer, previous, next, kCursorRow, kCursorColumn,
                                        kRows + below.count);
}

// Checks that the rows below the frame show below's text, every byte as its glyph, in the
// terminal's own colors.
void ExpectShowsBelow(const ModelTerminal& terminal, const Capabilities& caps,
                      const RowsBelow& below) {
  for (int i = 0; i < below.count; ++i) {
    for (int c = 0; c < kColumns; ++c) {
      const auto at = static_cast<std::size_t>(c);
      const auto code =
          static_cast<std::uint8_t>(at < below.text[i].size() ? below.text[i][at] : ' ');
      const ModelTerminal::Shown& got = terminal.cells[kRows + i][c];
      if (got.glyph == caps.glyph[code] && got.acs == caps.glyphAcs[code] && got.fg == -1 &&
          got.bg == -1 && !got.bold && !got.reverse) {
        continue;
      }
      ADD_FAILURE() << "row " << kRows + i + 1 << " column " << c + 1 << " shows \"" << got.glyph
                    << "\" fg " << got.fg << " bg " << got.bg << ", wanted \"" << caps.glyph[code]
                    << "\" in the terminal's colors";
      return;
    }
  }
}

// The rows below the frame on a taller terminal: the whole screen is cleared in the terminal's
// own colors first; the rows go out only where they change, a byte of a file never acts as a
// control code, and an unchanged row sends nothing.
TEST(FrameWriter, RowsBelowTheFrameShowTheirTextWhereItChanged) {
  struct Change {
    const char* name;
    const char* first;  // row 26
    const char* second;
    const char* bytes;  // after the plain move, which comes first in every frame (from the look the
                        // rows below left), or before it where the rows go bottom-up in fewer bytes
    bool beforeMove = false;
  };
  const std::string move = "\x1b[21;11H\x1b[93;44m2\x1b[3;4H \x1b[37m1D\x1b[34;47m 24 ";
  const Change changes[] = {
      {"unchanged", "ACE.DAT 2526 bytes", "offset 0x0517", ""},
      {"one digit", "ACE.DAT 2527 bytes", "offset 0x0517", "\x1b[26;12H\x1b[0m7"},
      // The last frame left the terminal's own colors on: bottom-up, clearing needs no reset.
      {"shorter", "ACE.DAT", "offset 0x0517", "\x1b[26;9H\x1b[K", true},
      {"control codes as glyphs", "ACE.DAT", "\x1b[2J\a\r\n\x0c",
       "\x1b[27;1H\x1b[0m←[2J•♪◙♀\x1b[K"},
  };
  const Capabilities caps = XtermLike(ColorMode::kSixteen);
  auto writer = WriterFor(caps);
  platform::terminal::SetTerminalSize(*writer, 30, kColumns);
  ModelTerminal terminal;
  for (auto& row : terminal.cells) {
    for (auto& cell : row) cell.glyph = "?";  // what the terminal showed before
  }
  FrameCells shown;
  Draw(EditorScreen{}, shown);
  RowsBelow below;
  below.count = kRowsBelowLimit;
  below.text[0] = "ACE.DAT 2526 bytes";
  below.text[1] = "offset 0x0517";
  const std::string& first = WriteWithBelow(*writer, nullptr, shown, below);
  EXPECT_EQ(first.find("\x1b[2J"), std::string::npos) << Escaped(first);
  terminal.Feed(first);
  ExpectShows(terminal, caps, shown, kCursorRow, kCursorColumn);
  ExpectShowsBelow(terminal, caps, below);
  EditorScreen moving;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    moving.highlight = moving.highlight == 1 ? 2 : 1;
    moving.offset = moving.highlight;
    FrameCells next;
    Draw(moving, next);
    RowsBelow nextBelow;
    nextBelow.count = kRowsBelowLimit;
    nextBelow.text[0] = change.first;
    nextBelow.text[1] = change.second;
    const std::string& bytes = WriteWithBelow(*writer, &shown, next, nextBelow);
    if (moving.highlight == 2) {
      const std::string expected = change.beforeMove ? change.bytes + move : move + change.bytes;
      EXPECT_EQ(Escaped(bytes), Escaped(expected + "\x1b[23;64H"));
    }
    terminal.Feed(bytes);
    ExpectShows(terminal, caps, next, kCursorRow, kCursorColumn);
    ExpectShowsBelow(terminal, caps, nextBelow);
    std::memcpy(shown, next, sizeof shown);
    below = nextBelow;
  }
  // A terminal with one row below the frame gets only the first.
  below.count = 1;
  below.text[0] = "one row";
  const std::string& one = WriteWithBelow(*writer, nullptr, shown, below);
  EXPECT_EQ(one.find("\x1b[27;"), std::string::npos) << Escaped(one);
  terminal.Feed(one);
  ExpectShowsBelow(terminal, caps, below);
}

// Every shift into the line set follows a designation, and after the second designation (the
// stop) one since then.
void ExpectDesignatedBeforeShifts(const std::string& sent) {
  const std::size_t stop = sent.find("\x1b)0", sent.find("\x1b)0") + 1);
  EXPECT_NE(stop, std::string::npos) << "designated again after the stop";
  for (std::size_t at = sent.find('\x0e'); at != std::string::npos;
       at = sent.find('\x0e', at + 1)) {
    const std::size_t designated = sent.rfind("\x1b)0", at);
    EXPECT_NE(designated, std::string::npos) << at;
    if (at > stop) {
      EXPECT_GE(designated, stop);
    }
  }
}

// The cells that changed around the frame (past column 80, below the rows in use) from the "?" the
// terminal showed, and the terminal's own cells of row 25 that show other than blanks in the
// terminal's own colors (as after the stop).
int ChangedAroundFrame(const ModelTerminal& terminal, int inUse) {
  int changed = 0;
  for (int r = 0; r < terminal.rows; ++r) {
    for (int c = 0; c < terminal.columns; ++c) {
      const bool own = r == kRows - 1 && (c < 2 || (c > kColumns - 3 && c < kColumns));
      if (r < inUse && c < kColumns && !own) continue;
      const ModelTerminal::Shown& cell = terminal.cells[r][c];
      const bool ok = own ? cell.glyph == " " && cell.bg == -1 : cell.glyph == "?";
      if (!ok && changed++ == 0) ADD_FAILURE() << "row " << r + 1 << " column " << c + 1;
    }
  }
  return changed;
}

// On a terminal larger than the frame nothing past column 80 and below the rows in use changes,
// and the terminal's own cells in the frame are never written; after a stop they show blanks in
// the terminal's own colors. A terminal that designates its line set is told before each first
// shift into it: at the start and after a stop.
TEST(FrameWriter, LargerTerminalsChangeNothingAroundTheFrame) {
  const struct { int rows, columns; } sizes[] = {{30, 100}, {43, 132}, {25, 80}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Capabilities caps = XtermLike(ColorMode::kSixteen, false);
    caps.enterAcs = "\x0e";
    caps.exitAcs = "\x0f";
    caps.enableAcs = "\x1b)0";
    auto writer = WriterFor(caps);
    platform::terminal::SetTerminalSize(*writer, size.rows, size.columns);
    ModelTerminal terminal;
    terminal.rows = size.rows;
    terminal.columns = size.columns;
    for (auto& row : terminal.cells) {
      for (auto& cell : row) cell.glyph = "?";  // what the terminal showed before
    }
    FrameCells shown;
    Draw(EditorScreen{}, shown);
    for (int c : {0, 1, 78, 79}) shown[24][c] = platform::terminal::kTerminalsOwnCell;
    RowsBelow below;
    below.count = size.rows > kRows ? kRowsBelowLimit : 0;
    below.text[0] = "ACE.DAT 2526 bytes";
    below.text[1] = "offset 0x0517";
    std::string sent = WriteWithBelow(*writer, nullptr, shown, below);
    EditorScreen moving;
    for (int step = 0; step < 4; ++step) {
      if (step == 2) platform::terminal::ForgetTerminalState(*writer);  // a stop
      moving.highlight = moving.highlight == 1 ? 2 : 1;
      FrameCells next;
      Draw(moving, next);
      for (int c : {0, 1, 78, 79}) next[24][c] = platform::terminal::kTerminalsOwnCell;
      sent += WriteWithBelow(*writer, step == 2 ? nullptr : &shown, next, below);
      std::memcpy(shown, next, sizeof shown);
    }
    ExpectDesignatedBeforeShifts(sent);
    terminal.Feed(sent);
    EXPECT_EQ(ChangedAroundFrame(terminal, kRows + below.count), 0) << Escaped(sent.substr(0, 400));
    ExpectShowsBelow(terminal, caps, below);
  }
}

// A frame of 24 rows, on a terminal that has no row 25: nothing addresses row 25 (the model fails
// that, as a real terminal would take it for its last row), a cursor asked for on row 25 shows on
// row 24, and changes of row 25 alone send nothing. With and without clearing the screen whole.
TEST(FrameWriter, TwentyFourRowsLeaveTheFooterRowOut) {
  using platform::kScrollRows;
  for (const bool clears : {true, false}) {
    SCOPED_TRACE(clears ? "clearing" : "no clearing");
    Capabilities caps = XtermLike(ColorMode::kSixteen);
    if (!clears) caps.clearScreen.clear();
    auto writer = WriterFor(caps);
    platform::terminal::SetTerminalSize(*writer, kScrollRows, kColumns);
    ModelTerminal terminal;
    terminal.rows = kScrollRows;
    FrameCells shown;
    Draw(EditorScreen{}, shown);
    for (Cell& cell : shown[kRows - 1]) cell = {'F', 11, 1};  // the footer row
    const std::string& first =
        platform::terminal::WriteFrame(*writer, nullptr, shown, kRows - 1, 2, kScrollRows);
    EXPECT_EQ(first.find('F'), std::string::npos) << Escaped(first);
    EXPECT_EQ(first.find("[H[2J") != std::string::npos, clears) << Escaped(first);
    terminal.Feed(first);
    ExpectShows(terminal, caps, shown, kScrollRows - 1, 2, kScrollRows);
    FrameCells next;
    std::memcpy(next, shown, sizeof next);
    next[kRows - 1][5].code = 'G';
    EXPECT_EQ(
        Escaped(platform::terminal::WriteFrame(*writer, &shown, next, kRows - 1, 2, kScrollRows)),
        "")
        << "the footer row changed alone";
    EditorScreen moved;
    moved.highlight = 2;
    Draw(moved, next);
    const std::string& move = platform::terminal::WriteFrame(*writer, &shown, next, kCursorRow,
                                                             kCursorColumn, kScrollRows);
    terminal.Feed(move);
    ExpectShows(terminal, caps, next, kCursorRow, kCursorColumn, kScrollRows);
  }
}

// The size notice: the screen cleared in the terminal's own colors and the lines cut to the
// terminal's width.
TEST(FrameWriter, NoticeFitsTheTerminal) {
  const std::string_view lines[] = {"Terminal too small:", "needs 80x24,", "has 12x3.",
                                    "Alt-Q quits."};
  for (ColorMode colors : {ColorMode::kSixteen, ColorMode::kNone}) {
    auto writer = WriterFor(XtermLike(colors));
    EXPECT_EQ(Escaped(platform::terminal::WriteNotice(*writer, lines, 4, 3, 12)),
              Escaped("\x1b[0m\x1b[H\x1b[2JTerminal too\x1b[2;1Hneeds 80x24,\x1b[3;1Hhas 12x3."));
  }
}

}  // namespace
