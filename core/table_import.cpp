/*
 * Turns a CSV table into a list of single-byte changes, then shows or writes them. PlanImport
 * passes the rows to an Importer: the first row fixes what each column means, and each later one
 * is matched to a record, whose present bytes are compared with the cells. A refusal discards what
 * was gathered, so a plan exists only for a table accepted in full. RunImport checks every planned
 * offset against the file size before the first write, then takes the changes in plan order; a
 * refused write stops it with the earlier bytes already written.
 */
#include "core/table_import.h"

#include <algorithm>

#include "core/byte_text.h"
#include "core/checked_write.h"
#include "core/csv.h"
#include "core/journal.h"
#include "core/printed.h"
#include "core/records.h"
#include "core/standard_output.h"
#include "platform/files/data_write.h"
#include "platform/files/file_facts.h"
#include "platform/files/file_names.h"
#include "platform/run/escape.h"

namespace core {
namespace {

// A field is named in a refusal by at most this many of its bytes.
constexpr std::size_t kShownField = 40;

// Strips blanks and tabs only. The result is a view into text, so it must not outlive the string
// behind it.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A field from the table as it can go to a terminal, cut when long.
std::string Shown(std::string_view field) {
  const bool cut = field.size() > kShownField;
  std::string shown(1, '\'');
  // The cut comes before the escaping, so the limit counts raw bytes and no escape sequence is
  // split.
  shown += platform::EscapeForTerminal(field.substr(0, kShownField));
  return shown + (cut ? "...'" : "'");
}

// Folds ASCII letters only, whatever the locale. Words of different lengths are never equal, since
// both ends are given to std::equal.
bool SameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

// A whole number of at most 8 digits in base 10, or in base 16 after "&H" or "0x" when hex is
// allowed; nothing for anything else.
std::optional<int> WholeNumber(std::string_view text, bool hex) {
  text = Trimmed(text);
  int base = 10;
  // "&H1F" loses its prefix and gives 1 * 16 + 15 = 31. A bare "0x" is too short to count as a
  // prefix, stays decimal and fails at the x.
  if (hex && text.size() > 2 &&
      (SameWord(text.substr(0, 2), "&h") || SameWord(text.substr(0, 2), "0x"))) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 8) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    const int digit = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

// True for a row of blank cells such as ",,," and also for a row with no fields.
bool AllEmpty(const CsvRow& row) {
  return std::all_of(row.Fields.begin(), row.Fields.end(),
                     [](const std::string& field) { return Trimmed(field).empty(); });
}

enum class ColumnKind { kRecord, kIgnored, kOffset };
struct Column {
  ColumnKind kind = ColumnKind::kIgnored;
  int offset = 0;
};

// The state of one pass over the table. It refers to facts and look, so both must outlive it, and
// namedOn must hold one 0 per record before the first data row arrives.
struct Importer {
  const ProgramFacts& facts;
  const DataFileLook& look;
  std::string where;  // "changes.csv line "
  std::vector<Column> columns;
  std::vector<int> namedOn;  // per record, the line of the row that names it, or 0
  std::vector<ImportChange> changes;
  std::string refusal;

  // The result is false every time, so a check can refuse and return in one statement.
  bool Refuse(int line, const std::string& text) {
    refusal = where + std::to_string(line) + ": " + text;
    return false;
  }

  // The column a header field names; false when it names none (refusal set).
  bool NameColumn(const CsvRow& row, std::size_t i, std::vector<int>& offsetColumn) {
    const std::string_view field = Trimmed(row.Fields[i]);
    // Counts the leading digits: "005 Rank" has 3, followed by a blank, and names offset 5, while
    // "012abc" is no offset column. The cap of 6 digits also guarantees that WholeNumber below
    // returns a value to dereference.
    std::size_t digits = field.find_first_not_of("0123456789");
    if (digits == std::string_view::npos) digits = field.size();
    // An offset column: the offset in decimal, alone or before a blank and its description.
    const bool offset =
        digits > 0 && digits <= 6 && (digits == field.size() || field[digits] == ' ');
    Column column;
    if (SameWord(field, facts.Record)) {
      column.kind = ColumnKind::kRecord;
    } else if (SameWord(field, "label") || SameWord(field, "name")) {
      column.kind = ColumnKind::kIgnored;
    } else if (offset) {
      column.kind = ColumnKind::kOffset;
      column.offset = *WholeNumber(field.substr(0, digits), false);
      if (column.offset >= facts.RecordLength) {
        return Refuse(row.Line, Printed("column %zu names offset %d; a ", i + 1, column.offset) +
                                    std::string(facts.Record) +
                                    Printed(" has offsets 000 to %03d", facts.RecordLength - 1));
      }
      // Holds the 1-based number of the column that named this offset, with 0 for none. The range
      // check above keeps the index inside the vector.
      int& first = offsetColumn[static_cast<std::size_t>(column.offset)];
      if (first != 0) {
        return Refuse(row.Line, Printed("columns %d and %zu both name offset %03d", first, i + 1,
                                        column.offset));
      }
      first = static_cast<int>(i + 1);
    } else {
      // A header saved with semicolons and no commas arrives as one long field, which earns the
      // hint about commas.
      const bool semicolons = field.find(';') != std::string_view::npos && row.Fields.size() == 1;
      return Refuse(row.Line,
                    Printed("unknown column %zu ", i + 1) + Shown(field) +
                        (semicolons ? " (save the table with commas between fields)" : ""));
    }
    // One entry is added per header field, in order, so columns[i] describes field i of every
    // later row. Header relies on this when it looks at the last entry.
    columns.push_back(column);
    return true;
  }

  bool Header(const CsvRow& row) {
    std::vector<int> offsetColumn(static_cast<std::size_t>(facts.RecordLength), 0);
    int recordColumns = 0;
    for (std::size_t i = 0; i < row.Fields.size(); ++i) {
      if (!NameColumn(row, i, offsetColumn)) return false;
      if (columns.back().kind == ColumnKind::kRecord) ++recordColumns;
    }
    // Exactly one such column is required: with none a row could not be tied to a record, and with
    // two it could name different ones.
    if (recordColumns != 1) {
      return Refuse(row.Line, Printed("%s column '", recordColumns == 0 ? "no" : "more than one") +
                                  std::string(facts.Record) + "' names the rows' records");
    }
    return true;
  }

  // The record a row names; nothing when it names none or one named before (refusal set).
  std::optional<std::size_t> RecordOf(const CsvRow& row) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].kind != ColumnKind::kRecord) continue;
      const std::optional<int> n = WholeNumber(row.Fields[i], false);
      if (!n || *n < 1 || *n > static_cast<int>(look.Records.size())) {
        Refuse(row.Line, "unknown " + std::string(facts.Record) + " " + Shown(row.Fields[i]) +
                             Printed(" (the list has 1 to %zu)", look.Records.size()));
        return std::nullopt;
      }
      const auto r = static_cast<std::size_t>(*n - 1);
      // A second row for the same record could ask for another value at the same offset, so it is
      // refused with the line of the first.
      if (namedOn[r] != 0) {
        Refuse(row.Line, std::string(facts.Record) +
                             Printed(" %d is named twice (first on line %d)", *n, namedOn[r]));
        return std::nullopt;
      }
      namedOn[r] = row.Line;
      return r;
    }
    // Not reached for a table that passed Header, which insists on a record column; the loop
    // returns at that column.
    return std::nullopt;
  }

  bool Row(const CsvRow& row) {
    // Comes before the width check, so a blank line in the table is skipped and not refused for
    // its field count.
    if (AllEmpty(row)) return true;
    // Equal widths are what make it valid to index the row's fields by column number from here on.
    if (row.Fields.size() != columns.size()) {
      return Refuse(row.Line, Printed("the row has %zu field%s, the header %zu", row.Fields.size(),
                                      row.Fields.size() == 1 ? "" : "s", columns.size()));
    }
    const std::optional<std::size_t> r = RecordOf(row);
    if (!r) return false;
    const ListedRecord& record = look.Records[*r];
    RecordBytes bytes;
    std::string reason;
    if (!ReadRecord(look.File, record.Base, facts.RecordLength, bytes, reason)) {
      return Refuse(row.Line,
                    "cannot read " + platform::EscapeForTerminal(look.Path) + ": " + reason);
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // An empty cell leaves its byte alone; it does not mean 0.
      if (columns[i].kind != ColumnKind::kOffset || Trimmed(row.Fields[i]).empty()) continue;
      const int k = columns[i].offset;
      const std::optional<int> value = WholeNumber(row.Fields[i], true);
      if (!value || *value > 255) {
        return Refuse(row.Line, Printed("offset %03d of ", k) + std::string(facts.Record) +
                                    Printed(" %zu: ", *r + 1) + Shown(row.Fields[i]) +
                                    " is not a number from 0 to 255");
      }
      const int held = bytes[static_cast<std::size_t>(k)];
      // A byte past the end counts as 0, so a 0 in the table plans nothing there. A 7 plans a
      // change, which RunImport refuses if the offset still lies past the end.
      const auto now = static_cast<std::uint8_t>(held == kPastEnd ? 0 : held);
      if (now == *value) continue;
      // The file offset is the record's base plus the offset in the record: base 200 and offset 12
      // give 212.
      changes.push_back({static_cast<int>(*r + 1), record.Label, record.Name, k, record.Base + k,
                         now, static_cast<std::uint8_t>(*value)});
    }
    return true;
  }
};

// The journal entry of one planned change.
JournalEntry EntryOf(const ProgramFacts& facts, const ImportPlan& plan,
                     const ImportChange& change) {
  // The path and identity come from the plan, not from a new look at the file, so the write can
  // tell whether the file is still the one the old values were read from.
  JournalEntry entry;
  StampEntry(entry);
  entry.Program = std::string(facts.Name);
  entry.DataPath = plan.DataPath;
  entry.Identity = plan.Identity;
  entry.RecordNumber = change.RecordIndex;
  entry.RecordName = change.RecordName;
  entry.RecordOffset = change.RecordOffset;
  entry.FileOffset = change.FileOffset;
  entry.OldValue = change.Now;
  entry.NewValue = change.New;
  return entry;
}

// "Pilot B3 \"Demo\" offset 012", for the messages of one change.
std::string ChangeName(const ProgramFacts& facts, const ImportChange& change) {
  std::string name = RecordCalled(facts.RecordLabel(change.RecordIndex), change.RecordName);
  name += " offset ";
  name += OffsetLabel(change.RecordOffset);
  return name;
}

}  // namespace

std::optional<ImportPlan> PlanImport(const ProgramFacts& facts, const std::string& csvPath,
                                     std::string& refusal) {
  const std::string csvName = platform::EscapeForTerminal(csvPath);
  std::string text;
  std::string reason;
  if (!ReadBoundedFile(csvPath, kCsvFileLimit, text, reason)) {
    refusal = csvName + ": " + reason;
    return std::nullopt;
  }
  DataFileLook look;
  if (!LookAtDataFile(facts, look, refusal)) return std::nullopt;
  Importer importer{facts, look, csvName + " line ", {}, {}, {}, {}};
  // RecordOf indexes this by record, so it is sized before any row is read.
  importer.namedOn.assign(look.Records.size(), 0);
  bool header = true;
  bool good = true;
  // The first row goes to Header and later ones to Row. The flag is cleared even when the header
  // is refused, so if it is still true afterwards, no row came at all.
  const std::optional<CsvFault> fault = ReadCsvRows(text, kCsvRowLimit, [&](const CsvRow& row) {
    good = header ? importer.Header(row) : importer.Row(row);
    header = false;
    return good;
  });
  if (fault) {
    refusal = csvName + " line " + std::to_string(fault->Line) + ": " + fault->Text;
    return std::nullopt;
  }
  if (!good) {
    refusal = importer.refusal;
    return std::nullopt;
  }
  if (header) {
    refusal = csvName + ": the table is empty; it needs a header row";
    return std::nullopt;
  }
  ImportPlan plan{platform::DataFilePath(facts.DataFile), look.File.identity,
                  std::move(importer.changes)};
  // Rows and columns may stand in any order in the table. No two changes compare equal, because a
  // record is named by one row and an offset by one column, so the order is fully determined.
  std::sort(plan.Changes.begin(), plan.Changes.end(),
            [](const ImportChange& a, const ImportChange& b) {
              return a.RecordIndex != b.RecordIndex ? a.RecordIndex < b.RecordIndex
                                                    : a.RecordOffset < b.RecordOffset;
            });
  return plan;
}

int RunImport(const ProgramFacts& facts, const std::string& csvPath, bool readOnly) {
  std::string refusal;
  const std::optional<ImportPlan> plan = PlanImport(facts, csvPath, refusal);
  if (!plan) {
    TellOnStderr(facts, "import refused, nothing written: " + refusal);
    return 1;
  }
  // Past the end of the file a write would grow it: an import writes only inside the file.
  const std::int64_t size = platform::FileFactsOf(facts.DataFile).Size;
  // This loop finishes before any write, so one bad offset refuses the whole import, with -R as
  // well. In a file of 1000 bytes, offset 999 passes and 1000 is refused.
  for (const ImportChange& change : plan->Changes) {
    if (change.FileOffset >= size) {
      std::string why = "import refused, nothing written: ";
      why += ChangeName(facts, change);
      why += " lies past the end of ";
      why += platform::EscapeForTerminal(plan->DataPath);
      why += Printed(" (%lld bytes)", static_cast<long long>(size));
      TellOnStderr(facts, why);
      return 1;
    }
  }
  std::string text;
  for (const ImportChange& change : plan->Changes) {
    const JournalEntry entry = EntryOf(facts, *plan, change);
    // The preview takes this branch for every change and never gets to WriteChange.
    if (readOnly) {
      text += HistoryLine(entry, EntryState{}, facts.RecordLabel) + "\n";
      continue;
    }
    // Each byte through the one checked, journaled write: still the planned file, still the byte
    // the plan read; a refusal stops the import, and what was written stays undoable.
    const platform::WriteResult result = WriteChange(facts.DataFile, entry, nullptr);
    // Tested apart from the verdict: a journal failure is reported, but the import goes on if the
    // byte itself was written.
    if (!result.journalReason.empty()) {
      TellOnStderr(facts, "the change journal could not be written (" +
                              platform::EscapeForTerminal(result.journalReason) + ")");
    }
    if (result.verdict != platform::WriteVerdict::kWritten) {
      // Lists the bytes already written before the error says where the import stopped, so the
      // user can see what did change.
      WriteStdout(facts, text);
      std::string why = "import stopped at ";
      why += ChangeName(facts, change);
      why += ": ";
      why += platform::EscapeForTerminal(platform::WriteRefusalText(result));
      TellOnStderr(facts, why);
      return 1;
    }
    // Added only after a successful write, so the printed lines match the bytes that reached the
    // file.
    text += HistoryLine(entry, EntryState{}, facts.RecordLabel) + "\n";
  }
  // All changes are in the file by now; status 1 from here means that stdout failed, not that the
  // import was undone.
  if (!readOnly) return WriteStdout(facts, text);
  const std::string data = platform::EscapeForTerminal(plan->DataPath);
  text += plan->Changes.empty()
              ? "-R: no byte of " + data + " differs from the table; nothing written\n"
              : Printed("-R: %zu byte%s of ", plan->Changes.size(),
                        plan->Changes.size() == 1 ? "" : "s") +
                    data + " would change; nothing written\n";
  return WriteStdout(facts, text);
}

}  // namespace core
