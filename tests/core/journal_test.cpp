// The journal's entries as text: a line read back as written, the lines of one data file, the
// state of each entry from the entries after it, and the --history line of an entry.
#include "core/journal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

core::JournalEntry Entry(const char* id, std::int64_t offset, std::uint8_t from, std::uint8_t to,
                         core::EntryKind kind = core::EntryKind::kChange, const char* undoes = "") {
  core::JournalEntry e;
  e.Id = id;
  e.Kind = kind;
  e.Identity = {1, 2};
  e.FileOffset = offset;
  e.OldValue = from;
  e.NewValue = to;
  e.Undoes = undoes;
  return e;
}

// Entries read back as written, control bytes and tabs in names escaped; lines that are not
// entries are passed over.
TEST(JournalEntryTest, EntriesReadBackAsWritten) {
  core::JournalEntry entry;
  core::StampEntry(entry);
  entry.Program = "tzroster";
  entry.Kind = core::EntryKind::kUndo;
  entry.DataPath = "/games/a\tb/ROSTER.DAT";
  entry.Identity = {2049, 1234567};
  entry.RecordNumber = 15;
  entry.RecordName = std::string("N\x1b[2J\\\x9b", 7);
  entry.RecordOffset = 123;
  entry.FileOffset = 0x1234;
  entry.OldValue = 0x3F;
  entry.NewValue = 0x28;
  entry.Undoes = "17-42";
  const std::string line = core::FormatEntry(entry);
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_NE(line.find("N\\x1B[2J\\x5C\\x9B"), std::string::npos) << line;
  const std::optional<core::JournalEntry> back = core::ParseEntry(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(core::FormatEntry(*back), line);
  EXPECT_EQ(back->RecordName, entry.RecordName);
  EXPECT_EQ(back->DataPath, entry.DataPath);
  for (const char* bad :
       {"", "kvq1", "garbage\tline", "kvq2\tx\tx\tx\tx\tx\tx\tx\tx\tx\tx\tx\tx\tx"}) {
    EXPECT_FALSE(core::ParseEntry(bad)) << bad;
  }
  std::string cut = line;
  cut.replace(cut.rfind("3F"), 2, "G1");
  EXPECT_FALSE(core::ParseEntry(cut));
  // An undo names the change it takes back.
  for (const char* none : {"", "-"}) {
    EXPECT_FALSE(core::ParseEntry(line.substr(0, line.rfind('\t') + 1) + none)) << none;
  }

  // A line written before the birth time was kept names DEVICE:INODE only: no birth time.
  std::string older = line;
  older.replace(older.find("2049:1234567:0"), 14, "2049:1234567");
  const std::optional<core::JournalEntry> old = core::ParseEntry(older);
  ASSERT_TRUE(old);
  EXPECT_EQ(core::FormatEntry(*old), line);
}

TEST(JournalEntryTest, EntriesOfKeepOneDataFilesLinesInTheirOrder) {
  core::JournalEntry mine = Entry("1-1", 5, 0x00, 0x01);
  mine.DataPath = "/games/ACE.DAT";
  core::JournalEntry other = mine;
  other.DataPath = "/games/old/ACE.DAT";
  core::JournalEntry later = mine;
  later.Id = "2-1";
  const std::vector<std::string> lines = {core::FormatEntry(mine), "not an entry",
                                          core::FormatEntry(other), core::FormatEntry(later)};
  const std::vector<core::JournalEntry> entries = core::EntriesOf(lines, "/games/ACE.DAT");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Id, "1-1");
  EXPECT_EQ(entries[1].Id, "2-1");
}

TEST(JournalEntryTest, StatesFollowTheNextEntryForTheSameByteAndTheUndos) {
  using core::EntryKind;
  const std::vector<core::JournalEntry> entries = {
      Entry("a", 5, 0x21, 0x3F),                         // applied: the next entry for 5 found 3F
      Entry("b", 6, 0x10, 0x11),                         // not applied: byte 6 still holds 10
      Entry("c", 5, 0x3F, 0x21, EntryKind::kUndo, "a"),  // an applied undo of a
      Entry("d", 7, 0x00, 0x01),                         // applied: the next entry for 7 found 01
      Entry("e", 7, 0x01, 0x00, EntryKind::kUndo, "d"),  // an undo that never landed: 7 holds 01
      Entry("f", 8, 0x00, 0x05),  // applied: another program changed byte 8 since
      Entry("g", 8, 0x00, 0x05, EntryKind::kKept, "f"),  // marks f; writes nothing, finds nothing
  };
  const std::vector<std::optional<std::uint8_t>> current = {0x21, 0x10, 0x21, 0x01,
                                                            0x01, 0x07, 0x07};
  const std::vector<core::EntryState> states = core::EntryStates(entries, current);
  ASSERT_EQ(states.size(), entries.size());
  const bool applied[] = {true, false, true, true, false, true, true};
  const bool undone[] = {true, false, false, false, false, false, false};
  const bool kept[] = {false, false, false, false, false, true, false};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(states[i].Applied, applied[i]) << entries[i].Id;
    EXPECT_EQ(states[i].Undone, undone[i]) << entries[i].Id;
    EXPECT_EQ(states[i].Kept, kept[i]) << entries[i].Id;
  }
}

// The line names the time, the kind, the record by its label and escaped name, the offsets and
// both values, then the one mark of the entry's state and whether its file is another one now.
TEST(JournalEntryTest, HistoryLineNamesTheChangeAndMarksItsState) {
  core::JournalEntry entry = Entry("a", 0x522, 0x28, 0x3F);
  entry.Time = "2026-03-01 14:02:11";
  entry.RecordNumber = 7;
  entry.RecordName = "Demo\x1b";
  entry.RecordOffset = 12;
  const core::RecordLabeler label = [](int record) { return "Row " + std::to_string(record); };
  const std::string plain =
      "2026-03-01 14:02:11  change  Row 7 \"Demo\\x1B\"  offset 012  0x0522 1314  28 -> 3F";
  EXPECT_EQ(core::HistoryLine(entry, {}, label), plain);

  struct Case {
    core::EntryState state;
    const char* mark;
  };
  const Case cases[] = {
      {{.Applied = false, .Undone = true}, "  (not applied)"},
      {{.Undone = true, .Kept = true}, "  (undone)"},
      {{.Kept = true}, "  (could not be taken back)"},
      {{.Undone = true, .OtherFile = true}, "  (undone)  (the file is another one now)"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::HistoryLine(entry, c.state, label), plain + c.mark);

  entry.Kind = core::EntryKind::kKept;
  EXPECT_EQ(core::HistoryLine(entry, {.Undone = true}, label),
            "2026-03-01 14:02:11  kept    Row 7 \"Demo\\x1B\"  offset 012  0x0522 1314  28 -> 3F"
            "  (not taken back)");
}

}  // namespace
