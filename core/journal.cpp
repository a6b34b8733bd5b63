#include "core/journal.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <tuple>

#include "core/byte_text.h"
#include "platform/run/escape.h"

namespace core {
namespace {

constexpr char kVersionField[] = "kvq1";
// FormatEntry must write exactly this many fields, or ParseEntry refuses its lines.
constexpr std::size_t kFieldCount = 14;

// Empty fields are kept, so n tabs give n + 1 fields and an empty line gives one. The fields are
// views into the line's text and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string_view::npos; from = tab + 1) {
    fields.push_back(line.substr(from, tab - from));
  }
  fields.push_back(line.substr(from));
  return fields;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    // The second hex digit stands at i + 3 and must lie inside the text, so a cut-off \x4 is
    // refused. For \x41 the digits give 4 * 16 + 1 = 65.
    if (i + 3 >= text.size() || text[i + 1] != 'x') return std::nullopt;
    const int high = HexDigit(text[i + 2]);
    const int low = HexDigit(text[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return bytes;
}

// A whole number of the field; nothing unless the field is one (base 0: 0x... is hex).
std::optional<long long> Number(std::string_view field, int base = 10) {
  if (field.empty() || field.size() > 24) return std::nullopt;
  // strtoll needs a terminated string, while the view may run on into the rest of the line.
  const std::string text(field);
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, base);
  // Stopping before the end means stray characters, as in 12a.
  if (end != text.c_str() + text.size() || value < 0) return std::nullopt;
  return value;
}

const char* KindWord(EntryKind kind) {
  switch (kind) {
    case EntryKind::kUndo: return "undo";
    case EntryKind::kKept: return "kept";
    case EntryKind::kChange: break;
  }
  return "change";
}

std::optional<std::uint8_t> HexPair(std::string_view field) {
  if (field.size() != 2 || HexDigit(field[0]) < 0 || HexDigit(field[1]) < 0) return std::nullopt;
  return static_cast<std::uint8_t>(HexDigit(field[0]) * 16 + HexDigit(field[1]));
}

}  // namespace

std::string Escaped(std::string_view bytes) {
  // The backslash too, so that an escaped field reads back as the bytes it came from.
  return platform::EscapeToAscii(bytes, "\\");
}

void StampEntry(JournalEntry& entry) {
  const auto now = std::chrono::system_clock::now();
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // The process id keeps apart entries that two running processes stamp at the same nanosecond.
  entry.Id = std::to_string(nanoseconds) + "-" + std::to_string(::getpid());
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  entry.Time = text;
}

JournalEntry UndoEntryOf(const JournalEntry& change, std::string_view program, EntryKind kind) {
  JournalEntry undo = change;
  StampEntry(undo);
  undo.Program = std::string(program);
  undo.Kind = kind;
  undo.OldValue = change.NewValue;
  undo.NewValue = change.OldValue;
  undo.Undoes = change.Id;
  return undo;
}

std::string FormatEntry(const JournalEntry& e) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%llu:%llu:%lld\t%d\t",
                static_cast<unsigned long long>(e.Identity.device),
                static_cast<unsigned long long>(e.Identity.inode),
                static_cast<long long>(e.Identity.birth), e.RecordNumber);
  char place[96];
  std::snprintf(place, sizeof place, "\t%03d\t0x%04llX\t%02X\t%02X\t", e.RecordOffset,
                static_cast<unsigned long long>(e.FileOffset), static_cast<unsigned>(e.OldValue),
                static_cast<unsigned>(e.NewValue));
  return std::string(kVersionField) + "\t" + e.Id + "\t" + e.Time + "\t" + Escaped(e.Program) +
         "\t" + KindWord(e.Kind) + "\t" + Escaped(e.DataPath) + "\t" + numbers +
         Escaped(e.RecordName) + place + (e.Undoes.empty() ? "-" : e.Undoes);
}

std::optional<JournalEntry> ParseEntry(std::string_view line) {
  const std::vector<std::string_view> f = SplitTabs(line);
  if (f.size() != kFieldCount || f[0] != kVersionField) return std::nullopt;
  JournalEntry e;
  e.Id = std::string(f[1]);
  e.Time = std::string(f[2]);
  const std::optional<std::string> program = Unescaped(f[3]);
  if (f[4] == "undo") {
    e.Kind = EntryKind::kUndo;
  } else if (f[4] == "kept") {
    e.Kind = EntryKind::kKept;
  } else if (f[4] != "change") {
    return std::nullopt;
  }
  const std::optional<std::string> path = Unescaped(f[5]);
  // DEVICE:INODE:BIRTH; lines written before the birth time was kept have DEVICE:INODE.
  const std::size_t colon = f[6].find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::size_t second = f[6].find(':', colon + 1);
  const std::optional<long long> device = Number(f[6].substr(0, colon));
  const std::optional<long long> inode = Number(f[6].substr(colon + 1, second - colon - 1));
  const std::optional<long long> birth =
      second == std::string_view::npos ? 0LL : Number(f[6].substr(second + 1));
  const std::optional<long long> record = Number(f[7]);
  const std::optional<std::string> name = Unescaped(f[8]);
  const std::optional<long long> recordOffset = Number(f[9]);
  const std::optional<long long> fileOffset = Number(f[10], 0);
  const std::optional<std::uint8_t> oldValue = HexPair(f[11]);
  const std::optional<std::uint8_t> newValue = HexPair(f[12]);
  if (!program || !path || !device || !inode || !birth || !record || !name || !recordOffset ||
      !fileOffset || !oldValue || !newValue || *record > 1000 || *recordOffset > 1000) {
    return std::nullopt;
  }
  e.Program = *program;
  e.DataPath = *path;
  e.Identity = {static_cast<std::uint64_t>(*device), static_cast<std::uint64_t>(*inode), *birth};
  e.RecordNumber = static_cast<int>(*record);
  e.RecordName = *name;
  e.RecordOffset = static_cast<int>(*recordOffset);
  e.FileOffset = *fileOffset;
  e.OldValue = *oldValue;
  e.NewValue = *newValue;
  if (e.Kind != EntryKind::kChange) {
    // An undo or a kept entry names the change it is about; "-" is a change's field.
    if (f[13].empty() || f[13] == "-") return std::nullopt;
    e.Undoes = std::string(f[13]);
  }
  return e;
}

std::vector<JournalEntry> EntriesOf(const std::vector<std::string>& lines,
                                    std::string_view dataPath) {
  std::vector<JournalEntry> entries;
  for (const std::string& line : lines) {
    std::optional<JournalEntry> entry = ParseEntry(line);
    if (entry && entry->DataPath == dataPath) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::vector<EntryState> EntryStates(const std::vector<JournalEntry>& entries,
                                    const std::vector<std::optional<std::uint8_t>>& current) {
  std::vector<EntryState> states(entries.size());
  // Newest first: what the next entry for the same byte found there, once one has been seen.
  using Byte = std::tuple<std::uint64_t, std::uint64_t, std::int64_t>;
  std::map<Byte, std::uint8_t> foundAfter;
  for (std::size_t i = entries.size(); i-- > 0;) {
    const JournalEntry& e = entries[i];
    if (e.Kind == EntryKind::kKept) continue;
    const Byte byte{e.Identity.device, e.Identity.inode, e.FileOffset};
    std::optional<std::uint8_t> after;
    if (const auto found = foundAfter.find(byte); found != foundAfter.end()) {
      after = found->second;
    } else if (i < current.size()) {
      after = current[i];
    }
    states[i].Applied = !(after && *after == e.OldValue && e.OldValue != e.NewValue);
    foundAfter[byte] = e.OldValue;
  }
  // An applied undo marks every earlier entry with the Id it takes back.
  std::multimap<std::string_view, std::size_t> earlier;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const JournalEntry& e = entries[i];
    if (e.Kind != EntryKind::kChange && states[i].Applied) {
      const auto [first, last] = earlier.equal_range(e.Undoes);
      for (auto named = first; named != last; ++named) {
        if (e.Kind == EntryKind::kUndo) {
          states[named->second].Undone = true;
        } else {
          states[named->second].Kept = true;
        }
      }
    }
    earlier.emplace(e.Id, i);
  }
  return states;
}

std::string RecordCalled(std::string_view label, std::string_view name) {
  std::string called(label);
  if (!name.empty()) called += " \"" + Escaped(name) + "\"";
  return called;
}

std::string RecordCalledIn(const RunJournal& journal, int record, std::string_view name) {
  if (journal.RecordLabel == nullptr) return journal.RecordWord + " " + std::to_string(record);
  return RecordCalled(journal.RecordLabel(record), name);
}

std::string HistoryLine(const JournalEntry& e, const EntryState& state, RecordLabeler labelOf) {
  char place[96];
  std::snprintf(place, sizeof place, "  offset %03d  0x%04llX %lld  %s -> %s", e.RecordOffset,
                static_cast<unsigned long long>(e.FileOffset), static_cast<long long>(e.FileOffset),
                HexByte(e.OldValue).c_str(), HexByte(e.NewValue).c_str());
  std::string kind = KindWord(e.Kind);
  kind.resize(6, ' ');
  // Every field from the journal is escaped: a journal is text from outside, and a control
  // byte in it must not act on the terminal.
  std::string line = Escaped(e.Time) + "  " + kind + "  " +
                     RecordCalled(labelOf(e.RecordNumber), e.RecordName) + place;
  if (e.Kind == EntryKind::kKept) {
    line += "  (not taken back)";
  } else if (!state.Applied) {
    line += "  (not applied)";
  } else if (state.Undone) {
    line += "  (undone)";
  } else if (state.Kept) {
    line += "  (could not be taken back)";
  }
  if (state.OtherFile) line += "  (the file is another one now)";
  return line;
}

}  // namespace core
