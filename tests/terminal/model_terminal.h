// A model of an xterm-like terminal for the tests of what the frame writer sends: its cursor
// addressing, a printable form of bytes, and a terminal that takes the sequences the writer may
// send and records what every cell shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/devices/console.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/utf8.h"

namespace model_terminal {

// xterm's cursor addressing, as the host expands "cup" (0-based row and column).
inline void XtermCursor(int row, int column, std::string& out) {
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
  out += text;
}

// xterm's column address, as the host expands "hpa" (0-based column).
inline void XtermColumn(int column, std::string& out) {
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%dG", column + 1);
  out += text;
}

// Bytes with Esc as \e and other control bytes as \xNN, for messages.
inline std::string Escaped(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\x1b') {
      text += "\\e";
    } else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

// A terminal of the xterm-like kind as a program sees it: it takes the sequences the writer
// may send and records what every cell shows. Anything else, and a glyph written past the last
// column (which the writer must never rely on), is a test failure.
struct ModelTerminal {
  struct Shown {
    std::string glyph = " ";
    bool acs = false;
    bool bold = false;
    bool reverse = false;
    int fg = -1;  // -1: the terminal's own color
    int bg = -1;
  };
  static constexpr int kMostRows = 43;
  static constexpr int kMostColumns = 132;
  Shown cells[kMostRows][kMostColumns];  // the frame, then the rows below it, then the rest
  int rows = platform::kRows + platform::terminal::kRowsBelowLimit;  // the terminal's size
  int columns = platform::kColumns;
  Shown pen;  // the attributes the next glyph takes
  int row = 0;
  int column = 0;
  bool pastEnd = false;
  bool designated = false;  // the line set is designated for the shift
  std::string lastGlyph;    // the glyph the last byte completed; empty after anything else
  std::string repeated;     // what REP repeats: the glyph just before the sequence

  void Sgr(std::string_view parameters) {
    std::size_t at = 0;
    do {
      const std::size_t end = std::min(parameters.find(';', at), parameters.size());
      const int code = end == at ? 0 : std::stoi(std::string(parameters.substr(at, end - at)));
      if (code == 0) {
        pen.bold = pen.reverse = false;
        pen.fg = pen.bg = -1;
      } else if (code == 1) {
        pen.bold = true;
      } else if (code == 7) {
        pen.reverse = true;
      } else if (code >= 30 && code <= 37) {
        pen.fg = code - 30;
      } else if (code >= 90 && code <= 97) {
        pen.fg = code - 90 + 8;
      } else if (code >= 40 && code <= 47) {
        pen.bg = code - 40;
      } else {
        ADD_FAILURE() << "graphic rendition " << code;
      }
      at = end + 1;
    } while (at <= parameters.size());
  }

  // REP, as the writer uses it: right after a glyph, never past the row's end.
  void Repeat(std::string_view parameters) {
    if (repeated.empty()) ADD_FAILURE() << "a repeat that follows no glyph";
    const int count = parameters.empty() ? 1 : std::stoi(std::string(parameters));
    for (int i = 0; i < count && !repeated.empty(); ++i) TakeGlyph(repeated);
  }

  void Control(std::string_view parameters, char final) {
    if (final == 'm') {
      Sgr(parameters);
    } else if (final == 'H') {
      int r = 1;
      int c = 1;
      if (!parameters.empty()) {
        ASSERT_EQ(std::sscanf(std::string(parameters).c_str(), "%d;%d", &r, &c), 2);
      }
      // A real terminal takes an address past its last row as its last row, and would write
      // over that.
      if (r > rows || c > columns) ADD_FAILURE() << "cursor addressed to " << r << ";" << c;
      row = r - 1;
      column = c - 1;
      pastEnd = false;
    } else if (final == 'G') {
      const int c = parameters.empty() ? 1 : std::stoi(std::string(parameters));
      if (c > columns) ADD_FAILURE() << "column addressed to " << c;
      column = c - 1;
      pastEnd = false;
    } else if (final == 'J' && parameters == "2") {
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) cells[r][c] = Shown{" ", false, false, false, -1, pen.bg};
      }
    } else if (final == 'b') {
      Repeat(parameters);
    } else if (final == 'K' && parameters.empty()) {
      for (int c = column; c < columns; ++c)
        cells[row][c] = Shown{" ", false, false, false, -1, pen.bg};
    } else {
      ADD_FAILURE() << "control sequence ending in " << final;
    }
  }

  // Takes the control sequence at the start of rest; returns its length.
  std::size_t TakeSequence(std::string_view rest) {
    if (rest.starts_with("\x1b)0")) {  // the line set designated for the shift
      designated = true;
      return 3;
    }
    if (rest.starts_with("\x1b"
                         "E")) {  // the next line; on the last row it would scroll
      if (row + 1 >= rows) ADD_FAILURE() << "a next line from the last row";
      row = std::min(row + 1, rows - 1);
      column = 0;
      pastEnd = false;
      return 2;
    }
    if (rest.starts_with("\x1b(0") || rest.starts_with("\x1b(B")) {
      pen.acs = rest[2] == '0';
      return 3;
    }
    std::size_t end = 2;
    while (end < rest.size() &&
           (std::isdigit(static_cast<unsigned char>(rest[end])) || rest[end] == ';')) {
      ++end;
    }
    if (!rest.starts_with("\x1b[") || end == rest.size()) {
      ADD_FAILURE() << "not a sequence this terminal takes: " << Escaped(rest.substr(0, 8));
      return rest.size();
    }
    Control(rest.substr(2, end - 2), rest[end]);
    return end + 1;
  }

  // Shows the glyph at the start of rest; returns its length.
  std::size_t TakeGlyph(std::string_view rest) {
    char32_t character = 0;
    const std::size_t used = platform::terminal::DecodeUtf8(rest, character);
    if (used == 0 || (used == 1 && (rest[0] < ' ' || rest[0] == 127)) || pastEnd) {
      ADD_FAILURE() << (pastEnd ? "a glyph past the last column of row " : "odd byte on row ")
                    << row + 1;
      return rest.size();
    }
    cells[row][column] = pen;
    cells[row][column].glyph = std::string(rest.substr(0, used));
    lastGlyph = cells[row][column].glyph;
    if (++column == platform::kColumns) {
      column = platform::kColumns - 1;
      pastEnd = true;
    }
    return used;
  }

  void Feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::string_view rest = bytes.substr(at);
      if (rest[0] == '\x0e' || rest[0] == '\x0f') {  // shift into and out of the line set
        EXPECT_TRUE(designated || rest[0] == '\x0f') << "a shift before the designation";
        pen.acs = rest[0] == '\x0e';
        lastGlyph.clear();
        ++at;
        continue;
      }
      if (rest[0] == '\x1b') {
        repeated = std::move(lastGlyph);
        lastGlyph.clear();
        at += TakeSequence(rest);
      } else {
        at += TakeGlyph(rest);
      }
    }
  }
};

// The text of row r (0-based) as the terminal shows it.
inline std::string RowText(const ModelTerminal& terminal, int r) {
  std::string text;
  for (int c = 0; c < platform::kColumns; ++c) text += terminal.cells[r][c].glyph;
  return text;
}

}  // namespace model_terminal
