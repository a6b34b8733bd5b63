#include "core/csv.h"

#include <cerrno>
#include <cstring>

#include "core/printed.h"
#include "platform/files/read_only_file.h"

namespace core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Steps through text one row at a time; line counts every line end, in quotes as well.
struct Reader {
  std::string_view text;
  std::size_t rowLimit;
  std::size_t at = 0;
  int line = 1;

  bool AtEnd() const { return at >= text.size(); }
  bool AtLineEnd() const { return !AtEnd() && (text[at] == '\r' || text[at] == '\n'); }

  // Consumes one line end: CR LF, LF or CR.
  void SkipLineEnd() {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    ++at;
    ++line;
  }

  // A quoted field from its opening quote; the fault, if any.
  std::optional<CsvFault> Quoted(std::string& field) {
    const int opened = line;
    ++at;
    for (;;) {
      if (AtEnd()) {
        return CsvFault{opened, "the quoted field begun on this line is not closed"};
      }
      const char c = text[at];
      if (c == '"') {
        if (at + 1 < text.size() && text[at + 1] == '"') {
          field += '"';
          at += 2;
          continue;
        }
        ++at;
        if (!AtEnd() && text[at] != ',' && !AtLineEnd()) {
          return CsvFault{line, "text follows the closing quote of a field"};
        }
        return std::nullopt;
      }
      if (AtLineEnd()) {
        const std::size_t before = at;
        SkipLineEnd();
        field.append(text.substr(before, at - before));
      } else {
        field += c;
        ++at;
      }
    }
  }

  // One row into row; the fault, if any.
  std::optional<CsvFault> Row(CsvRow& row) {
    row.Line = line;
    row.Fields.clear();
    const std::size_t start = at;
    for (;;) {
      std::string field;
      if (!AtEnd() && text[at] == '"') {
        if (std::optional<CsvFault> fault = Quoted(field)) return fault;
      } else {
        while (!AtEnd() && text[at] != ',' && !AtLineEnd()) field += text[at++];
      }
      row.Fields.push_back(std::move(field));
      if (at - start > rowLimit) {
        return CsvFault{row.Line, Printed("the row is longer than %zu bytes", rowLimit)};
      }
      if (AtEnd()) return std::nullopt;
      if (text[at] == ',') {
        ++at;
        continue;
      }
      SkipLineEnd();
      return std::nullopt;
    }
  }
};

}  // namespace

std::optional<CsvFault> ReadCsvRows(std::string_view text, std::size_t rowLimit,
                                    const std::function<bool(const CsvRow&)>& take) {
  Reader reader{text, rowLimit};
  if (text.starts_with(kByteOrderMark)) reader.at = kByteOrderMark.size();
  CsvRow row;
  while (!reader.AtEnd()) {
    if (reader.AtLineEnd()) {
      reader.SkipLineEnd();
      continue;
    }
    if (std::optional<CsvFault> fault = reader.Row(row)) return fault;
    if (!take(row)) return std::nullopt;
  }
  return std::nullopt;
}

bool ReadBoundedFile(const std::string& path, std::size_t limit, std::string& text,
                     std::string& reason) {
  const platform::ReadOnlyFile file = platform::OpenReadOnly(path);
  if (file.error != 0) {
    reason = file.reason;
    return false;
  }
  const auto tooLong = Printed("it is longer than %zu bytes", limit);
  if (file.size > static_cast<std::int64_t>(limit)) {
    reason = tooLong;
    return false;
  }
  // One byte more than the size at the open tells a file that grew since.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size) + 1);
  const long got = platform::ReadOnlyAt(file, 0, bytes);
  if (got < 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (got > file.size) {
    reason = "it grew while it was read";
    return false;
  }
  text.assign(bytes.begin(), bytes.begin() + got);
  return true;
}

std::string CsvField(std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

}  // namespace core
