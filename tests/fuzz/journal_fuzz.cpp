// Arbitrary bytes as a journal file's lines, read as --history and --undo read them: every line
// that parses formats back to a line that parses to the same entry, the entries of a data file
// are the lines that parse and name it, each gets a state, and the --history line of each holds
// only printable ASCII, whatever bytes the journal holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ace/start.h"
#include "core/arguments.h"
#include "core/journal.h"
#include "fuzz_support.h"
#include "roster/start.h"

namespace {

bool SameEntry(const core::JournalEntry& a, const core::JournalEntry& b) {
  return a.Id == b.Id && a.Time == b.Time && a.Program == b.Program && a.Kind == b.Kind &&
         a.DataPath == b.DataPath && a.Identity.device == b.Identity.device &&
         a.Identity.inode == b.Identity.inode && a.Identity.birth == b.Identity.birth &&
         a.RecordNumber == b.RecordNumber && a.RecordName == b.RecordName &&
         a.RecordOffset == b.RecordOffset && a.FileOffset == b.FileOffset &&
         a.OldValue == b.OldValue && a.NewValue == b.NewValue && a.Undoes == b.Undoes;
}

// The lines as the journal reader gives them: split at each line feed, the last one only when
// it is complete.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string_view::npos;
       from = end + 1) {
    lines.emplace_back(text.substr(from, end - from));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the program whose labels name the records, and how the data file's
  // bytes now compare with the entries (none read, the old value, the new value).
  static const core::ProgramFacts kAce = ace::Facts("0");
  static const core::ProgramFacts kRoster = roster::Facts("0");
  const core::ProgramFacts& facts = (data[0] & 1) != 0 ? kRoster : kAce;
  const unsigned shift = data[0] >> 1;
  const std::vector<std::string> lines =
      LinesOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  std::optional<std::string> path;
  std::size_t parsed = 0;
  for (const std::string& line : lines) {
    const std::optional<core::JournalEntry> entry = core::ParseEntry(line);
    if (!entry) continue;
    const std::string again = core::FormatEntry(*entry);
    const std::optional<core::JournalEntry> back = core::ParseEntry(again);
    if (!back) fuzz_support::Broken("a formatted entry does not parse: " + again);
    if (!SameEntry(*entry, *back)) fuzz_support::Broken("an entry formats to another: " + again);
    if (!path) path = entry->DataPath;
    if (entry->DataPath == *path) ++parsed;
  }

  const std::vector<core::JournalEntry> entries = core::EntriesOf(lines, path.value_or(""));
  if (entries.size() != parsed) fuzz_support::Broken("EntriesOf keeps other lines");
  std::vector<std::optional<std::uint8_t>> current;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    switch ((i + shift) % 3) {
      case 0: current.emplace_back(); break;
      case 1: current.emplace_back(entries[i].OldValue); break;
      default: current.emplace_back(entries[i].NewValue); break;
    }
  }
  std::vector<core::EntryState> states = core::EntryStates(entries, current);
  if (states.size() != entries.size()) fuzz_support::Broken("a state per entry");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    states[i].OtherFile = ((i + shift) & 4) != 0;
    for (const char c : core::HistoryLine(entries[i], states[i], facts.RecordLabel)) {
      if (c < 0x20 || c > 0x7E) fuzz_support::Broken("a history line holds a byte beyond ASCII");
    }
  }
  return 0;
}
