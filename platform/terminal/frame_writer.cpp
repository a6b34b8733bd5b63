#include "platform/terminal/frame_writer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

// Where bytes are saved: only cells that show otherwise are sent (a blank shows only its
// background); unchanged cells are written again where that is shorter than a cursor move; the
// attributes, the character set and the cursor are tracked so that nothing is sent twice;
// consecutive select-graphic sequences are merged into one; the blank rest of a row is cleared to
// its end; a whole screen is cleared with the background most of its blanks have.
namespace platform::terminal {
namespace {

// Rows are compared as bytes: a cell has no padding.
static_assert(sizeof(Cell) == 3 && std::has_unique_object_representations_v<Cell>);

// A change that takes more bytes than this is also tried as a whole redraw.
constexpr std::size_t kRedrawWorthTrying = 2000;

bool IsOwn(const Cell& cell) {
  return cell == kTerminalsOwnCell;
}

// The console's rows in the frame being written: all of them, or the first kFewestFrameRows.
int ConsoleRowsOf(const FrameWriter& w) {
  return std::min(w.rows, kRows);
}

const Look& LookOf(const FrameWriter& w, const Cell& cell) {
  return IsOwn(cell) || cell.fg == kOwnColors ? kDefaultLook : w.looks[cell.fg & 15][cell.bg & 7];
}

// The bytes formed for a place, kept in place where they fit; formed again at each use otherwise.
std::string_view Kept(CursorBytes& place, const std::string& formed, bool& known) {
  if (formed.size() > sizeof place.bytes) return formed;
  place.size = static_cast<std::uint8_t>(formed.size());
  std::memcpy(place.bytes, formed.data(), formed.size());
  known = true;
  return {place.bytes, place.size};
}

std::string_view CursorAt(FrameWriter& w, int row, int column) {
  CursorBytes& place = w.cursorAt[row][column];
  if (w.cursorAtKnown[row][column]) return {place.bytes, place.size};
  w.cursorSpare.clear();
  w.caps.cursorAddress(row, column, w.cursorSpare);
  bool known = false;
  const std::string_view bytes = Kept(place, w.cursorSpare, known);
  w.cursorAtKnown[row][column] = known;
  return bytes;
}

std::string_view ColumnAt(FrameWriter& w, int column) {
  CursorBytes& place = w.columnAt[column];
  if (w.columnAtKnown[column]) return {place.bytes, place.size};
  w.columnSpare.clear();
  w.caps.columnAddress(column, w.columnSpare);
  bool known = false;
  const std::string_view bytes = Kept(place, w.columnSpare, known);
  w.columnAtKnown[column] = known;
  return bytes;
}

// The fewest bytes that take the cursor to row, column from where it is: the cursor address, or
// on its row the column address, or from a known place on the row above to its first column the
// next line (never from the frame's last row, where that would scroll).
std::string_view MoveBytes(FrameWriter& w, int row, int column) {
  const TerminalState& s = w.state;
  std::string_view best = CursorAt(w, row, column);
  if (s.row == row && s.column >= 0 && w.caps.columnAddress) {
    const std::string_view along = ColumnAt(w, column);
    if (along.size() < best.size()) best = along;
  }
  if (s.row == row - 1 && s.column >= 0 && column == 0 && row < w.rows &&
      !w.caps.nextLine.empty() && w.caps.nextLine.size() < best.size()) {
    best = w.caps.nextLine;
  }
  return best;
}

// Appends a select-graphic sequence; one that directly follows another is merged into it, which
// the terminal takes the same way in fewer bytes.
void AppendSgr(FrameWriter& w, const std::string& sequence, bool mergeable) {
  std::string& out = w.out;
  if (mergeable && w.state.sgrOpenAt == out.size()) {
    if (out[out.size() - 2] == '[') {
      out.back() = '0';  // Esc [ m is Esc [ 0 m
      out += ';';
    } else {
      out.back() = ';';
    }
    const std::string_view parameters = std::string_view(sequence).substr(2);
    out.append(parameters.size() > 1 ? parameters : std::string_view("0m"));
  } else {
    out += sequence;
  }
  w.state.sgrOpenAt = mergeable ? out.size() : std::string::npos;
}

void ResetAttributes(FrameWriter& w) {
  w.out += w.caps.resetAttributes;
  w.state.sgrOpenAt = w.resetEndsInSgr ? w.out.size() : std::string::npos;
  w.state.look = Look{};  // sgr0 need not reset the colors on every terminal
  w.state.lookKnown = true;
  if (w.resetEndsAcs) {
    w.state.acs = AcsState::kOff;
  } else if (w.state.acs == AcsState::kOn) {
    w.state.acs = AcsState::kUnknown;
  }
}

void SetLook(FrameWriter& w, const Look& wanted) {
  TerminalState& s = w.state;
  if (s.lookKnown && s.look == wanted) return;
  if (wanted.fg < 0 && w.caps.colors != ColorMode::kNone) {
    // The terminal's own colors: normal attributes, then "op" where sgr0 may not give them.
    ResetAttributes(w);
    if (!w.resetGivesOwnColors) AppendSgr(w, w.caps.defaultColors, w.sgrDefaultColors);
    s.look = wanted;
    return;
  }
  const bool endsReverse = s.look.reverse && !wanted.reverse;
  if (!s.lookKnown || (s.look.bold && !wanted.bold) ||
      (endsReverse && w.caps.exitReverse.empty())) {
    ResetAttributes(w);
  } else if (endsReverse) {
    AppendSgr(w, w.caps.exitReverse, w.sgrExitReverse);
    s.look.reverse = false;
  }
  if (wanted.bold && !s.look.bold) AppendSgr(w, w.caps.bold, w.sgrBold);
  if (wanted.reverse && !s.look.reverse) AppendSgr(w, w.caps.reverse, w.sgrReverse);
  if (wanted.fg >= 0) {  // without colors (-1) sgr0 has left the terminal's own
    if (s.look.fg != wanted.fg) {
      AppendSgr(w, w.caps.foreground[wanted.fg], w.sgrForeground[wanted.fg]);
    }
    if (s.look.bg != wanted.bg) {
      AppendSgr(w, w.caps.background[wanted.bg], w.sgrBackground[wanted.bg]);
    }
  }
  s.look = wanted;
}

void SetAcs(FrameWriter& w, bool on) {
  const AcsState wanted = on ? AcsState::kOn : AcsState::kOff;
  if (w.state.acs == wanted) return;
  // The line-drawing set is designated before the first shift into it, and again after the
  // terminal may have been reset.
  if (on && !w.state.acsEnabled) {
    w.out += w.caps.enableAcs;
    w.state.sgrOpenAt = std::string::npos;
    w.state.acsEnabled = true;
  }
  w.out += on ? w.caps.enterAcs : w.caps.exitAcs;
  w.state.acs = wanted;
}

// Sets the attributes and the character set the cell shows with. A blank that is not reversed
// shows only its background: whatever foreground and boldness the terminal has do for it.
void PrepareCell(FrameWriter& w, const Cell& cell) {
  const Look& wanted = LookOf(w, cell);
  const Look& now = w.state.look;
  const bool anyForeground = w.blankGlyph[cell.code] && !wanted.reverse;
  if (!anyForeground || !w.state.lookKnown || now.reverse || now.bg != wanted.bg) {
    SetLook(w, wanted);
  }
  if (w.caps.glyphAcs[cell.code] || w.state.acs != AcsState::kOff) {
    SetAcs(w, w.caps.glyphAcs[cell.code]);
  }
}

void EmitCell(FrameWriter& w, int column, const Cell& cell) {
  PrepareCell(w, cell);
  w.out += w.caps.glyph[cell.code];
  // Past the last column the terminal holds a pending line end: the next cell needs a move.
  w.state.column = column + 1 < kColumns ? column + 1 : -1;
  if (w.state.column < 0) w.state.row = -1;
}

void MoveTo(FrameWriter& w, int row, int column) {
  if (w.state.row == row && w.state.column == column) return;
  w.out += MoveBytes(w, row, column);
  w.state.row = row;
  w.state.column = column;
}

// Whether the terminal shows the cell as it is now set: the same look, or for a blank that is
// not reversed the same background.
bool ShowsAsSet(const FrameWriter& w, const Cell& cell) {
  const Look& wanted = LookOf(w, cell);
  const Look& now = w.state.look;
  if (now == wanted) return true;
  return w.blankGlyph[cell.code] && !wanted.reverse && !now.reverse && now.bg == wanted.bg;
}

// Where every cell between the cursor and column (on its row) shows as the terminal is set and
// outside the line set, writing them again leaves the attributes the cell at column needs as a
// cursor move does: the shorter of their glyphs and the move goes out. Returns whether it did.
bool ReachedAsTheyAre(FrameWriter& w, const Cell* cells, int row, int column) {
  TerminalState& s = w.state;
  if (s.acs != AcsState::kOff) return false;
  std::size_t glyphs = 0;
  for (int c = s.column; c < column; ++c) {
    const Cell& cell = cells[c];
    if (w.caps.glyphAcs[cell.code] || !ShowsAsSet(w, cell)) return false;
    glyphs += w.caps.glyph[cell.code].size();
  }
  const std::string_view move = MoveBytes(w, row, column);
  if (glyphs < move.size()) {
    for (int c = s.column; c < column; ++c) w.out += w.caps.glyph[cells[c].code];
  } else {
    w.out += move;
  }
  s.column = column;
  return true;
}

// Goes to row, column, ready to write cell there. From the cursor's place on the same row, the
// unchanged cells between (in cells, the row as shown) are written again where that and the
// attributes cell needs after them take fewer bytes than a cursor move and those attributes.
void ReachCell(FrameWriter& w, const Cell* cells, int row, int column) {
  TerminalState& s = w.state;
  if (s.row == row && s.column == column) return;
  if (s.row == row && s.column >= 0 && s.column < column && s.lookKnown &&
      std::none_of(cells + s.column, cells + column, IsOwn)) {
    if (ReachedAsTheyAre(w, cells, row, column)) return;
    const std::size_t start = w.out.size();
    const TerminalState saved = s;
    MoveTo(w, row, column);
    PrepareCell(w, cells[column]);
    const std::size_t moveSize = w.out.size() - start;
    w.out.resize(start);
    s = saved;
    // Every cell written again takes a byte at least.
    if (static_cast<std::size_t>(column - saved.column) >= moveSize) {
      MoveTo(w, row, column);
      return;
    }
    for (int c = saved.column; c < column && w.out.size() - start < moveSize; ++c) {
      EmitCell(w, c, cells[c]);
    }
    if (s.column == column) {
      PrepareCell(w, cells[column]);
      if (w.out.size() - start < moveSize) return;
    }
    w.out.resize(start);
    s = saved;
  }
  MoveTo(w, row, column);
}

// Whether the terminal shows the two cells alike: the same glyph in the same look, or blanks on the
// same background.
bool ShowAlike(const FrameWriter& w, const Cell& a, const Cell& b) {
  if (IsOwn(a) || IsOwn(b)) return a == b;
  if (w.glyphClass[a.code] != w.glyphClass[b.code]) return false;
  const Look& lookA = LookOf(w, a);
  const Look& lookB = LookOf(w, b);
  if (lookA == lookB) return true;
  return w.blankGlyph[a.code] && !lookA.reverse && !lookB.reverse && lookA.bg == lookB.bg;
}

// Whether the cell must be written: it shows otherwise than before it did (where before is given),
// or than on the screen cleared with the look cleared (where that is given).
bool NeedsWriting(const FrameWriter& w, const Cell* before, const Look* cleared, const Cell& cell) {
  // What the terminal shows there stays, unless it may have been lost: then a blank in the
  // terminal's own colors, as a session starts with.
  if (IsOwn(cell)) return before == nullptr && w.ownCellsLost;
  if (before) return !(*before == cell || ShowAlike(w, *before, cell));
  if (!cleared || !w.blankGlyph[cell.code]) return true;
  const Look& look = LookOf(w, cell);
  return look.reverse || look.bg != cleared->bg;
}

// The first column from which the row is blanks on one background, which clearing to the line
// end can give, or kColumns. The terminal's own cells are no blanks: clearing would change them.
int BlankTailStart(const FrameWriter& w, const Cell* cells) {
  const Look& last = LookOf(w, cells[kColumns - 1]);
  int start = kColumns;
  while (start > 0) {
    const Cell& cell = cells[start - 1];
    const Look& look = LookOf(w, cell);
    if (IsOwn(cell) || !w.blankGlyph[cell.code] || look.reverse || look.bg != last.bg) break;
    --start;
  }
  return start;
}

// Clears from column c of the row to its end, where the rest of the row is blank and that takes
// fewer bytes than writing the blanks that need it. Returns whether it did.
bool ClearedRowEnd(FrameWriter& w, const Cell* before, const Look* cleared, const Cell* cells,
                   int row, int c, int& blankTail) {
  if (blankTail < 0) blankTail = BlankTailStart(w, cells);
  if (c < blankTail) return false;
  int last = kColumns - 1;
  while (!NeedsWriting(w, before ? &before[last] : nullptr, cleared, cells[last])) --last;
  const auto blanks = static_cast<std::size_t>(last + 1 - c);  // each a byte when written
  if (blanks <= w.caps.clearToLineEnd.size()) return false;
  ReachCell(w, cells, row, c);
  PrepareCell(w, cells[c]);
  w.out += w.caps.clearToLineEnd;
  return true;
}

// Appends the decimal digits of a positive number.
void AppendNumber(std::string& out, int number) {
  char digits[12];
  int at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  out.append(digits + at, sizeof digits - static_cast<std::size_t>(at));
}

// After the cell at column c was written, repeats it with REP over the cells after it that are
// the same and need writing, where that takes fewer bytes than their glyphs. Returns the last
// column so written (c where none).
int RepeatCell(FrameWriter& w, const Cell* before, const Look* cleared, const Cell* cells, int c) {
  const Cell& cell = cells[c];
  if (!w.repeatable[cell.code]) return c;
  int last = c;
  while (last + 1 < kColumns && cells[last + 1] == cell &&
         NeedsWriting(w, before ? &before[last + 1] : nullptr, cleared, cell)) {
    ++last;
  }
  const int count = last - c;                                   // each glyph a byte
  const int repeatSize = count < 10 ? 4 : count < 100 ? 5 : 6;  // Esc [ count b
  if (repeatSize >= count) return c;
  w.out += "\x1b[";
  AppendNumber(w.out, count);
  w.out += 'b';
  w.state.sgrOpenAt = std::string::npos;
  w.state.column = last + 1 < kColumns ? last + 1 : -1;
  if (w.state.column < 0) w.state.row = -1;
  return last;
}

// The first column from c on where the two rows differ, or kColumns; compared eight bytes at a
// time, since most of a changed row is as it was.
int NextDifference(const Cell* before, const Cell* cells, int c) {
  const auto* a = reinterpret_cast<const unsigned char*>(before);
  const auto* b = reinterpret_cast<const unsigned char*>(cells);
  constexpr std::size_t kRowBytes = sizeof(Cell) * kColumns;
  std::size_t at = sizeof(Cell) * static_cast<std::size_t>(c);
  for (; at + 8 <= kRowBytes; at += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    if (x != y) break;
  }
  while (at < kRowBytes && a[at] == b[at]) ++at;
  return static_cast<int>(at / sizeof(Cell));
}

// Writes the cells of row r that NeedsWriting finds (before is the row as shown, or null).
void WriteRow(FrameWriter& w, const Cell* before, const Cell* cells, int r, const Look* cleared,
              bool canClearRowEnd) {
  int blankTail = -1;  // found when first needed
  for (int c = 0; c < kColumns; ++c) {
    if (before) {
      c = NextDifference(before, cells, c);
      if (c == kColumns) return;
    }
    const Cell& cell = cells[c];
    if (!NeedsWriting(w, before ? &before[c] : nullptr, cleared, cell)) continue;
    if (canClearRowEnd && w.blankGlyph[cell.code] &&
        ClearedRowEnd(w, before, cleared, cells, r, c, blankTail)) {
      return;
    }
    ReachCell(w, cells, r, c);
    EmitCell(w, c, cell);
    c = RepeatCell(w, before, cleared, cells, c);
  }
}

// Writes the cells of next that NeedsWriting finds, row by row from the top, or from the bottom
// where upward; rows that equal previous are skipped whole. On a wider terminal clearing to the
// line end would reach past the frame: there the blanks are written. Below the frame, in the
// terminal's own colors, clearing gives the right background also without "bce".
void WriteCells(FrameWriter& w, const FrameCells* previous, const FrameCells& next,
                const Look* cleared, bool upward = false) {
  const bool clears = !w.caps.clearToLineEnd.empty() && !w.widerThanFrame;
  for (int i = 0; i < w.rows; ++i) {
    const int r = upward ? w.rows - 1 - i : i;
    const Cell* before = previous ? (*previous)[r] : nullptr;
    if (before &&
        ((w.rowsToCompare >> r & 1) == 0 || std::memcmp(before, next[r], sizeof next[r]) == 0)) {
      continue;
    }
    WriteRow(w, before, next[r], r, cleared, clears && (w.erasesInColor || r >= kRows));
  }
}

// The look to clear the screen with: the background most blanks have, which clearing gives them
// all at once, and the foreground most cells on that background have.
Look ClearingLook(const FrameWriter& w, const FrameCells& cells) {
  int blanks[8] = {};
  int cellsOn[8][16] = {};
  for (int r = 0; r < ConsoleRowsOf(w); ++r) {
    for (const Cell& cell : cells[r]) {
      const Look& look = LookOf(w, cell);
      if (w.blankGlyph[cell.code] && !look.reverse) ++blanks[cell.bg & 7];
      ++cellsOn[cell.bg & 7][cell.fg & 15];
    }
  }
  const int bg = static_cast<int>(std::max_element(blanks, blanks + 8) - blanks);
  const int fg = static_cast<int>(std::max_element(cellsOn[bg], cellsOn[bg] + 16) - cellsOn[bg]);
  const Look& look = w.looks[fg][bg];
  return look.reverse ? w.looks[7][0] : look;  // reverse video does not clear
}

void ClearScreen(FrameWriter& w, const Look& look) {
  SetLook(w, look);
  w.out += w.caps.clearScreen;
  w.state.sgrOpenAt = std::string::npos;
  w.state.row = w.state.column = 0;
}

// Appends the whole screen: every cell, or the screen cleared with the look of most blanks and
// then drawn where it differs from that.
void WriteWhole(FrameWriter& w, const FrameCells& next, bool clear) {
  if (!clear) {
    WriteCells(w, nullptr, next, nullptr);
    return;
  }
  const Look cleared = ClearingLook(w, next);
  ClearScreen(w, cleared);
  WriteCells(w, nullptr, next, &cleared);
}

// Keeps in out the shorter of what it holds and what draw writes from the state from; keep holds
// a copy meanwhile.
template <class Draw>
void KeepShorter(FrameWriter& w, const TerminalState& from, std::string& keep, Draw draw) {
  const TerminalState kept = w.state;
  keep.assign(w.out);
  w.out.clear();
  w.state = from;
  draw();
  if (w.out.size() < keep.size()) return;
  w.out.assign(keep);
  w.state = kept;
}

// Whether clearing the whole screen may help: not where the terminal is larger than the frame or
// shows its own cells in it, which clearing would change.
bool ClearingHelps(const FrameWriter& w, const FrameCells& next) {
  if (w.caps.clearScreen.empty() || !w.erasesInColor || w.largerThanFrame) return false;
  const Cell* first = &next[0][0];
  return std::none_of(first, first + static_cast<std::ptrdiff_t>(ConsoleRowsOf(w)) * kColumns,
                      IsOwn);
}

// Writes the whole screen and places the cursor, into the empty out, in whichever way takes
// fewer bytes.
void WriteWholeShortest(FrameWriter& w, const FrameCells& next, int cursorRow, int cursorColumn) {
  const auto clearFirst = [&] {
    WriteWhole(w, next, true);
    MoveTo(w, cursorRow, cursorColumn);
  };
  const TerminalState before = w.state;
  WriteWhole(w, next, false);
  MoveTo(w, cursorRow, cursorColumn);
  if (ClearingHelps(w, next)) KeepShorter(w, before, w.spareWhole, clearFirst);
}

}  // namespace

const std::string& WriteFrame(FrameWriter& writer, const FrameCells* previous,
                              const FrameCells& next, int cursorRow, int cursorColumn, int rows,
                              FrameRows rowsToCompare) {
  FrameWriter& w = writer;
  w.rows = std::clamp(rows, kFewestFrameRows, kFrameRowsLimit);
  w.rowsToCompare = rowsToCompare;
  const int row = std::clamp(cursorRow, 0, ConsoleRowsOf(w) - 1);
  const int column = std::clamp(cursorColumn, 0, kColumns - 1);
  w.out.clear();
  w.state.sgrOpenAt = std::string::npos;
  if (!previous) {
    // A whole screen is drawn after the terminal may have been reset: the line-drawing set is
    // designated again.
    w.state.acsEnabled = false;
    WriteWholeShortest(w, next, row, column);
    w.ownCellsLost = false;
    w.anyFrame = true;
    return w.out;
  }
  const TerminalState before = w.state;
  WriteCells(w, previous, next, nullptr);
  MoveTo(w, row, column);
  // From the bottom up the looks may come in an order that needs fewer changes.
  KeepShorter(w, before, w.spare, [&] {
    WriteCells(w, previous, next, nullptr, true);
    MoveTo(w, row, column);
  });
  if (w.out.size() > kRedrawWorthTrying) {
    // Most of the screen changed: drawing it whole may be shorter.
    KeepShorter(w, before, w.spare, [&] { WriteWholeShortest(w, next, row, column); });
  }
  return w.out;
}

const std::string& WriteNotice(FrameWriter& writer, const std::string_view* lines, int count,
                               int rows, int columns) {
  FrameWriter& w = writer;
  w.out.clear();
  w.state.sgrOpenAt = std::string::npos;
  if (!w.caps.clearScreen.empty()) ClearScreen(w, kDefaultLook);
  SetLook(w, kDefaultLook);
  SetAcs(w, false);
  const int shown = std::min({count, rows, kRows});
  for (int row = 0; row < shown; ++row) {
    MoveTo(w, row, 0);
    const std::string_view line =
        lines[row].substr(0, static_cast<std::size_t>(std::clamp(columns, 0, kColumns)));
    for (char c : line) w.out += w.caps.glyph[static_cast<std::uint8_t>(c)];
    w.state.row = w.state.column = -1;
  }
  ForgetTerminalState(w);
  return w.out;
}

}  // namespace platform::terminal
