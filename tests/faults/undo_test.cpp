// The one checked write under files changed behind the editor's back: an edit or U over a record
// that changed on disk is refused and the record drawn anew; --undo takes back only what it can,
// passes over and marks the rest, and never writes past a file's end or outside the records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ace/start.h"
#include "core/arguments.h"
#include "core/byte_text.h"
#include "core/checked_write.h"
#include "core/history.h"
#include "core/journal.h"
#include "faults_fixture.h"
#include "platform/devices/console.h"
#include "platform/files/data_write.h"
#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"
#include "platform/files/journal.h"

namespace {

using faults::AceBytes;
using faults::Bytes;
using faults::kRow1Base;
using testing_support::Keys;
using testing_support::PutByte;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

const std::string kRefusal = "Not written: ACE.DAT changed on disk since the record was read";

class UndoTest : public testing_support::TempDirTest {
 protected:
  // One run of the ace editor with the keys given so far; its status.
  static int RunAce() {
    const platform::script::RunOutcome outcome = platform::script::RunScripted(ace::Start);
    EXPECT_FALSE(outcome.exhausted);
    return outcome.status;
  }
  // --undo=count with stdout and stderr captured.
  struct Answer {
    int status;
    std::string out;
    std::string err;
  };
  static Answer UndoAfterRun(int count) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = core::UndoAfterRun(ace::Facts("0"), count);
    return {status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  }
  static std::vector<std::string> JournalLines() {
    return platform::ReadJournal(platform::JournalFileName(platform::DataFilePath("ACE.DAT")))
        .lines;
  }
  static std::string Row(int row) { return platform::RowText(row); }
};

TEST_F(UndoTest, AnEditOverARecordChangedElsewhereIsRefusedAndTheRecordShownAnew) {
  faults::WriteAceDescriptions();
  WriteBytes("ACE.DAT", AceBytes());
  Keys("\r\r");  // pilot 1, value entry on offset 1
  // Another program changes a byte of the record that is not under the cursor.
  platform::script::ScriptAction([] { PutByte("ACE.DAT", kRow1Base + 50, 0xEE); });
  Keys("42\r");
  std::string refused;
  std::string cell;
  bool entryEnded = false;
  platform::script::ScriptAction([&] {
    refused = Row(22);
    cell = testing_support::GridCell(50);
    entryEnded = Row(23).find("ALT-Q - exit") != std::string::npos;
  });
  // What is shown now can be edited.
  Keys("\r42\r\x1b{AltQ}");
  EXPECT_EQ(RunAce(), 0);
  EXPECT_EQ(refused.substr(0, kRefusal.size()), kRefusal);
  EXPECT_EQ(cell, "EE");
  EXPECT_TRUE(entryEnded);
  Bytes expected = AceBytes();
  expected[kRow1Base + 50] = 0xEE;
  expected[kRow1Base + 1] = 0x42;
  EXPECT_EQ(ReadBytes("ACE.DAT"), expected);
  EXPECT_EQ(JournalLines().size(), 1u);  // the refused write left no entry
}

TEST_F(UndoTest, ATruncatedFileIsNotGrownByAnEditOfAZeroByte) {
  faults::WriteAceDescriptions();
  WriteBytes("ACE.DAT", Bytes(AceBytes().size(), 0));
  Keys("\r\r");
  platform::script::ScriptAction([] { std::filesystem::resize_file("ACE.DAT", 0); });
  Keys("11\r");
  std::string refused;
  platform::script::ScriptAction([&] { refused = Row(22); });
  Keys("{AltQ}");
  EXPECT_EQ(RunAce(), 0);
  EXPECT_EQ(refused.substr(0, kRefusal.size()), kRefusal);
  EXPECT_EQ(std::filesystem::file_size("ACE.DAT"), 0u);
}

TEST_F(UndoTest, UInAnotherRecordLoadsItAndRestoresTheByteUnderTheCursor) {
  faults::WriteAceDescriptions();
  const Bytes original = AceBytes();
  WriteBytes("ACE.DAT", original);
  Keys("\r\r\r42\r\x1b");  // pilot 1: offsets 1 and 2 written (the first Enter only moves)
  Keys("L{Down}\r");       // pilot 2
  Keys("U");
  std::string offsetLine;
  std::string message;
  std::string cell;
  platform::script::ScriptAction([&] {
    offsetLine = Row(21);
    message = Row(22);
    cell = testing_support::GridCell(2);
  });
  Keys("{AltQ}");
  EXPECT_EQ(RunAce(), 0);
  EXPECT_EQ(offsetLine.substr(0, 11), "Offset: 002");
  const std::string restored =
      "Offset 002 changed back from 42 to " + core::HexByte(original[kRow1Base + 2]);
  EXPECT_EQ(message.substr(0, restored.size()), restored);
  EXPECT_EQ(cell, core::HexByte(original[kRow1Base + 2]));
  EXPECT_EQ(ReadBytes("ACE.DAT"), original);
}

// Three changes in one run: offset 1 twice, offset 2 once. Another program then sets offset 1:
// --undo takes back offset 2, passes over both changes of offset 1 and marks them, exit 1.
TEST_F(UndoTest, UndoPassesOverWhatItCannotTakeBackAndMarksIt) {
  faults::WriteAceDescriptions();
  const Bytes original = AceBytes();
  WriteBytes("ACE.DAT", original);
  Keys("\r\r3F\r40\r\x1b{Left}{Left}\r41\r\x1b{AltQ}");
  EXPECT_EQ(RunAce(), 0);
  ASSERT_EQ(JournalLines().size(), 3u);
  PutByte("ACE.DAT", kRow1Base + 1, 0x77);

  const Answer first = UndoAfterRun(10);
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.out.find("offset 002"), std::string::npos) << first.out;
  EXPECT_EQ(first.out.find("offset 001"), std::string::npos) << first.out;
  EXPECT_NE(first.err.find("it holds 77, not 41"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("a newer change of this byte was not taken back"), std::string::npos)
      << first.err;
  Bytes expected = original;
  expected[kRow1Base + 1] = 0x77;
  EXPECT_EQ(ReadBytes("ACE.DAT"), expected);
  // Marked: the next --undo tries neither again, and history says so.
  const Answer second = UndoAfterRun(10);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("nothing to undo"), std::string::npos) << second.err;
  EXPECT_EQ(ReadBytes("ACE.DAT"), expected);
  testing::internal::CaptureStdout();
  EXPECT_EQ(core::PrintHistory(ace::Facts("0")), 0);
  const std::string history = testing::internal::GetCapturedStdout();
  EXPECT_NE(history.find("(could not be taken back)"), std::string::npos) << history;
  EXPECT_NE(history.find("kept    Pilot B1"), std::string::npos) << history;
}

// An entry whose byte lies past the end of the file now, or outside every record, is never
// written: the file keeps its length.
TEST_F(UndoTest, UndoNeverWritesPastTheEndOrOutsideTheRecords) {
  faults::WriteAceDescriptions();
  WriteBytes("ACE.DAT", AceBytes());
  Keys("\r\r3F\r\x1b{AltQ}");
  EXPECT_EQ(RunAce(), 0);
  const std::vector<std::string> lines = JournalLines();
  ASSERT_EQ(lines.size(), 1u);
  // A planted entry far past the end, as a damaged journal could hold.
  core::JournalEntry far = *core::ParseEntry(lines[0]);
  far.Id = "1-1";
  far.FileOffset = 1LL << 40;
  far.NewValue = 0;
  ASSERT_EQ(
      platform::AppendJournalLine(platform::JournalFileName(far.DataPath), core::FormatEntry(far)),
      "");
  std::filesystem::resize_file("ACE.DAT", 100);
  const Answer answer = UndoAfterRun(10);
  EXPECT_EQ(answer.status, 1);
  EXPECT_EQ(answer.out, "");
  EXPECT_NE(answer.err.find("names no byte of a pilot"), std::string::npos) << answer.err;
  EXPECT_NE(answer.err.find("past the end of the file"), std::string::npos) << answer.err;
  EXPECT_EQ(std::filesystem::file_size("ACE.DAT"), 100u);
}

TEST_F(UndoTest, UndoRefusesAFileThatReplacedTheChangedOne) {
  faults::WriteAceDescriptions();
  const Bytes original = AceBytes();
  WriteBytes("ACE.DAT", original);
  Keys("\r\r3F\r\x1b{AltQ}");
  EXPECT_EQ(RunAce(), 0);
  // The same content under a new file, as a copy from a backup gives.
  const Bytes changed = ReadBytes("ACE.DAT");
  std::filesystem::remove("ACE.DAT");
  WriteBytes("ACE.DAT", changed);
  const Answer answer = UndoAfterRun(1);
  EXPECT_EQ(answer.status, 1);
  EXPECT_NE(answer.err.find("is another file since the change"), std::string::npos) << answer.err;
  EXPECT_EQ(ReadBytes("ACE.DAT"), changed);
  testing::internal::CaptureStdout();
  core::PrintHistory(ace::Facts("0"));
  const std::string history = testing::internal::GetCapturedStdout();
  EXPECT_NE(history.find("(the file is another one now)"), std::string::npos) << history;
}

// Device and inode may be given to a new file once the old one is gone; the birth time tells them
// apart, and an identity recorded without one accepts only a file born before it was taken.
TEST(SameFileTest, BirthTimeTellsAReusedInodeApart) {
  struct Case {
    const char* name;
    platform::FileIdentity recorded;
    std::int64_t taken;
    platform::FileIdentity now;
    bool same;
  };
  const Case cases[] = {
      {"same birth", {1, 2, 500}, 0, {1, 2, 500}, true},
      {"reused inode, later birth", {1, 2, 500}, 0, {1, 2, 900}, false},
      {"other inode", {1, 2, 500}, 0, {1, 3, 500}, false},
      {"other device", {1, 2, 500}, 0, {4, 2, 500}, false},
      {"no birth recorded, born before", {1, 2, 0}, 700, {1, 2, 600}, true},
      {"no birth recorded, born after", {1, 2, 0}, 700, {1, 2, 800}, false},
      {"no birth on either side", {1, 2, 0}, 700, {1, 2, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SameFile(c.recorded, c.taken, c.now), c.same) << c.name;
  }
}

}  // namespace
