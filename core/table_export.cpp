/*
 * Builds the whole CSV table in memory and prints it only once every record has been read, so a
 * failed read leaves stdout empty. The description file is read first and decides which offsets
 * become columns; the data file then supplies the rows. One vector of flags picks the columns for
 * the header and the rows alike, which keeps them aligned.
 */
#include "core/table_export.h"

#include "core/csv.h"
#include "core/journal.h"
#include "core/printed.h"
#include "core/standard_output.h"
#include "platform/run/escape.h"
#include "platform/run/report.h"

namespace core {
namespace {

constexpr char kRowEnd[] = "\r\n";

// A text from the data file as a table field: escaped as the journal escapes it, and with an
// apostrophe in front where a spreadsheet would take it for a formula.
std::string TextField(std::string_view bytes) {
  // Escaping comes first and CSV quoting last, so the apostrophe becomes part of the field itself:
  // =A1 turns into '=A1.
  std::string text = Escaped(bytes);
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) {
    text.insert(0, 1, '\'');
  }
  return CsvField(text);
}

}  // namespace

// columns must not be longer than the record, because its indexes reach into the record's bytes.
// On false, table is left partly filled.
bool ExportTable(const ProgramFacts& facts, const DataFileLook& look,
                 const OffsetDescriptions& texts, const std::vector<bool>& columns,
                 std::string& table, std::string& reason) {
  table = std::string(facts.Record) + ",label,name";
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (!columns[k]) continue;
    const std::string text = k < texts.size() ? platform::EscapeToAscii(texts[k]) : "";
    table += ',';
    // Offset 5 gives "005 " and its text; the import takes the digits before the blank and ignores
    // the rest.
    table += CsvField(Printed("%03zu ", k) + text);
  }
  table += kRowEnd;
  for (std::size_t r = 0; r < look.Records.size(); ++r) {
    const ListedRecord& record = look.Records[r];
    RecordBytes bytes;
    if (!ReadRecord(look.File, record.Base, facts.RecordLength, bytes, reason)) return false;
    table += std::to_string(r + 1) + "," + TextField(record.Label) + "," + TextField(record.Name);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (!columns[k]) continue;
      table += ",";
      // The cell stays empty past the end, and the import takes an empty cell as no change.
      if (bytes[k] != kPastEnd) table += std::to_string(bytes[k]);
    }
    table += kRowEnd;
  }
  return true;
}

int PrintExport(const ProgramFacts& facts, bool allOffsets) {
  OffsetDescriptions texts;
  std::vector<bool> named;
  if (!ReadShownDescriptions(facts, texts, named)) {
    platform::WriteExitNotes();
    return 1;
  }
  DataFileLook look;
  std::string reason;
  if (!LookAtDataFile(facts, look, reason)) {
    TellOnStderr(facts, "cannot export: " + reason);
    return 1;
  }
  if (allOffsets) named.assign(named.size(), true);
  std::string table;
  if (!ExportTable(facts, look, texts, named, table, reason)) {
    TellOnStderr(facts, "cannot export: a read of " + platform::EscapeForTerminal(look.Path) +
                            " failed: " + reason);
    return 1;
  }
  return WriteStdout(facts, table);
}

}  // namespace core
