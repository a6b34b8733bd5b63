/*
 * Feeds short CSV texts to core::ReadCsvRows and compares the rows, their line numbers and any
 * fault with hand-written expectations. ReadAll collects what the reader passes to its callback,
 * so that a test can look at the whole result at once. One test writes fields with core::CsvField
 * and reads them back, which ties the writer's quoting to the reader. The fixture test at the end
 * checks core::ReadBoundedFile on real files, apart from the row reader.
 */
#include "core/csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "test_support.h"

namespace {

using namespace testing_support;
using Rows = std::vector<std::pair<int, std::vector<std::string>>>;  // line, fields

// Every row of text, or the fault.
struct Read {
  Rows rows;
  std::optional<core::CsvFault> fault;
};

// Copies the line and fields inside the callback, so the result does not depend on the row object
// once the call returns. The callback returns true to ask for the next row; false would end the
// reading early.
Read ReadAll(std::string_view text, std::size_t rowLimit = core::kCsvRowLimit) {
  Read read;
  read.fault = core::ReadCsvRows(text, rowLimit, [&](const core::CsvRow& row) {
    read.rows.emplace_back(row.Line, row.Fields);
    return true;
  });
  return read;
}

TEST(CsvTest, RowsAsSpreadsheetsSaveThem) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      {"CR LF", "a,b\r\n1,2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"LF, no end", "a,b\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"lone CR", "a\r1\r", {{1, {"a"}}, {2, {"1"}}}},
      {"empty fields", ",a,\r\n", {{1, {"", "a", ""}}}},
      {"quoted comma, quote, line ends",
       "\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\nnext\r\n",
       {{1, {"x, y", "say \"hi\"", "two\r\nlines"}}, {3, {"next"}}}},
      {"empty quoted field", "\"\",1\n", {{1, {"", "1"}}}},
      {"blank lines passed over, lines still counted",
       "a\r\n\r\n\nb\r\n",
       {{1, {"a"}}, {4, {"b"}}}},
      {"byte order mark", "\xEF\xBB\xBFpilot,1\r\n", {{1, {"pilot", "1"}}}},
      {"NUL and control bytes kept", "a\0b,\x1b[2J\n"s, {{1, {"a\0b"s, "\x1b[2J"}}}},
  };
  for (const auto& c : cases) {
    const Read read = ReadAll(c.text);
    // The message reads fault->Text, yet gtest evaluates it only when the expectation fails, which
    // is just when a fault is present.
    EXPECT_FALSE(read.fault) << c.name << ": " << read.fault->Text;
    EXPECT_EQ(read.rows, c.rows) << c.name;
  }
}

TEST(CsvTest, FaultsNameTheirLine) {
  const struct {
    const char* name;
    std::string text;
    int line;
    const char* words;
  } cases[] = {
      {"quote not closed", "a\r\nb,\"open\r\nmore\r\n", 2, "not closed"},
      {"text after the closing quote", "a\n\"x\"y,1\n", 2, "follows the closing quote"},
      {"row too long", "a\n" + std::string(40, 'x') + "\n", 2, "longer than 32 bytes"},
      {"quoted row too long", "\"" + std::string(40, 'x') + "\"\n", 1, "longer than 32 bytes"},
  };
  for (const auto& c : cases) {
    const Read read = ReadAll(c.text, 32);
    ASSERT_TRUE(read.fault) << c.name;
    EXPECT_EQ(read.fault->Line, c.line) << c.name;
    EXPECT_NE(read.fault->Text.find(c.words), std::string::npos)
        << c.name << ": " << read.fault->Text;
  }
}

TEST(CsvTest, StopsWhenTheTakerRefuses) {
  int taken = 0;
  const auto fault = core::ReadCsvRows("a\nb\nc\"\n", 100, [&](const core::CsvRow&) {
    ++taken;
    return false;
  });
  // A refusal ends the reading without a fault, so the caller cannot tell it from a full read by
  // the return value alone.
  EXPECT_FALSE(fault);
  EXPECT_EQ(taken, 1);
}

TEST(CsvTest, FieldsReadBackAsWritten) {
  const std::string texts[] = {"plain",    "a,b", "say \"x\"", "two\r\nlines",
                               " padded ", "",    "\\x1B"};
  std::string row;
  for (const std::string& text : texts) row += (row.empty() ? "" : ",") + core::CsvField(text);
  const Read read = ReadAll(row + "\r\n");
  ASSERT_FALSE(read.fault);
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0].second, std::vector<std::string>(std::begin(texts), std::end(texts)));
}

class BoundedFileTest : public TempDirTest {};

TEST_F(BoundedFileTest, ReadsARegularFileWithinTheLimitOnly) {
  std::string text;
  std::string reason;
  WriteFile("small.csv", "pilot\r\n1\r\n");
  // The text is exactly 10 bytes (5 + 2 + 1 + 2), so a size equal to the limit is allowed and 11
  // is the first one refused.
  EXPECT_TRUE(core::ReadBoundedFile("small.csv", 10, text, reason)) << reason;
  EXPECT_EQ(text, "pilot\r\n1\r\n");

  WriteFile("large.csv", std::string(11, 'x'));
  EXPECT_FALSE(core::ReadBoundedFile("large.csv", 10, text, reason));
  EXPECT_EQ(reason, "it is longer than 10 bytes");

  // Neither is opened: a FIFO would block the open, a directory holds no table.
  ASSERT_EQ(mkfifo("fifo.csv", 0600), 0);
  EXPECT_FALSE(core::ReadBoundedFile("fifo.csv", 10, text, reason));
  EXPECT_EQ(reason, "a FIFO, not a file");
  std::filesystem::create_directory("folder.csv");
  EXPECT_FALSE(core::ReadBoundedFile("folder.csv", 10, text, reason));
  EXPECT_EQ(reason, "a directory, not a file");
  EXPECT_FALSE(core::ReadBoundedFile("missing.csv", 10, text, reason));
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
