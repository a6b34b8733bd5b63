// The description files' text: a regular text file read item by item through a buffer of fixed
// size, so that memory does not grow with the file. Only regular files are opened, checked before
// the open and on the descriptor; every failure ends the program with the error report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_seam.h"

namespace platform {

// The longest text item kept; the rest of a longer item is read past and dropped.
constexpr std::size_t kTextItemLimit = 32767;

// The largest text file read: 64 MiB. A larger one is refused when it is opened, and one that
// grows past it while it is read is refused there.
constexpr std::int64_t kTextFileLimit = std::int64_t{64} << 20;

struct TextFile {
  FileHandle handle;
  std::string path;          // the name as resolved when it was opened, named by its reports
  std::vector<char> buffer;  // of a fixed size, set when the file is opened
  std::size_t position = 0;  // of the next character in buffer
  std::size_t filled = 0;    // characters in buffer
  bool ended = false;        // the file has no characters beyond buffer
  std::int64_t taken = 0;    // bytes read from the file so far
  int line = 1;              // the line of the next character: CR LF, a lone CR or LF end one
  int last = 0;              // the character consumed before it
  int itemLine = 0;          // the line on which the item ReadTextItem returned last begins
  bool itemQuoted = false;   // that item began with a double quote
  bool itemOpen = false;     // it did, and the file ended before its closing quote
};

// Opens a text file; "File not found" when it does not exist, "Path/File access error" when it
// is not a regular file or holds more than kTextFileLimit bytes (the reason names both sizes).
TextFile OpenTextFile(std::string_view name);
// The next item: blanks before it skipped; a quoted item runs to the closing quote; any other item
// runs to a comma or a line end (CR, CR LF, or a lone LF), with leading tabs and trailing blanks
// removed; an empty line is an empty item. At most kTextItemLimit characters are kept. "Input past
// end of file" when no item is left.
std::string ReadTextItem(TextFile& file);
// Whether anything but blanks and line ends is left to read.
bool TextLeftToRead(TextFile& file);
void CloseTextFile(TextFile& file);

}  // namespace platform
