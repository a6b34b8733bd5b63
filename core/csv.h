// Tables in the CSV form of RFC 4180 as spreadsheets save them: fields separated by commas, rows
// ended by CR LF, a lone LF or a lone CR; a field in double quotes may hold commas, line ends and
// quotes written twice. The reader works on a text of bounded size and bounds each row.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The largest table file read, and the longest row in it (from its first character to its line
// end, quoted line ends included).
constexpr std::size_t kCsvFileLimit = std::size_t{1024} * 1024;
constexpr std::size_t kCsvRowLimit = std::size_t{256} * 1024;

struct CsvRow {
  int Line = 0;  // the file line the row begins on, from 1
  std::vector<std::string> Fields;
};

// Why the text is no table, and the line where that shows.
struct CsvFault {
  int Line = 0;
  std::string Text;
};

// Hands each row of text to take in order (a row that is only a line end is passed over); stops
// when take returns false. Returns the first fault of the form: a row longer than rowLimit, a
// quoted field that is not closed, text after a closing quote. A UTF-8 byte order mark at the
// start is passed over.
std::optional<CsvFault> ReadCsvRows(std::string_view text, std::size_t rowLimit,
                                    const std::function<bool(const CsvRow&)>& take);

// Reads the regular file at path, at most limit bytes, into text; false, with reason, when it is
// not a regular file, cannot be read or is longer.
bool ReadBoundedFile(const std::string& path, std::size_t limit, std::string& text,
                     std::string& reason);

// A field as a CSV row holds it: in double quotes, with its quotes doubled, when it holds a comma,
// a quote, a line end or a blank at either end; otherwise as it is.
std::string CsvField(std::string_view text);

}  // namespace core
