// Refused writes and opens end the program with the error report and exit status 1, and leave
// every byte written before them as it was.
#include <fcntl.h>

#include <cerrno>
#include <filesystem>

#include "ace/start.h"
#include "core/byte_text.h"
#include "faults_fixture.h"
#include "platform/files/file_seam.h"
#include "platform/run/report.h"
#include "roster/start.h"

namespace {

using faults::AceBytes;
using faults::Bytes;
using testing_support::Keys;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// The file calls a test makes fail: which call, from which call of it on, and with which error.
struct Refusal {
  enum Call { kOpenForWriting, kPwrite, kShortPwrite, kFsync } call;
  int error;
  const char* message;
};
Refusal refusal;
int writesAllowed = 0;

int RefusingOpen(const char* path, int flags, int mode) {
  if (refusal.call == Refusal::kOpenForWriting && (flags & O_ACCMODE) != O_RDONLY) {
    errno = refusal.error;
    return -1;
  }
  return platform::SystemFileCalls().open(path, flags, mode);
}
long RefusingPwrite(int fd, const void* buffer, unsigned long count, long offset) {
  if ((refusal.call == Refusal::kPwrite || refusal.call == Refusal::kShortPwrite) &&
      writesAllowed-- <= 0) {
    if (refusal.call == Refusal::kShortPwrite) return 0;
    errno = refusal.error;
    return -1;
  }
  return platform::SystemFileCalls().pwrite(fd, buffer, count, offset);
}
int RefusingFsync(int fd) {
  if (refusal.call == Refusal::kFsync && writesAllowed-- <= 0) {
    errno = refusal.error;
    return -1;
  }
  return platform::SystemFileCalls().fsync(fd);
}

class RefusalTest : public faults::MountedTest {
 protected:
  void SetUp() override {
    MountedTest::SetUp();
    faults::WriteAceDescriptions();
  }
  static void Refuse(Refusal how, int allowed) {
    refusal = how;
    writesAllowed = allowed;
    platform::FileCalls calls = platform::SystemFileCalls();
    calls.open = RefusingOpen;
    calls.pwrite = RefusingPwrite;
    calls.fsync = RefusingFsync;
    testing_support::FakeFileCalls::Set(calls);
  }
};

// A first edit reaches the file; the system refuses the second one in the way the row says.
TEST_F(RefusalTest, RefusedWriteReportsAndKeepsEarlierEdits) {
  const Refusal cases[] = {
      {Refusal::kOpenForWriting, EACCES, "Path/File access error"},
      {Refusal::kOpenForWriting, EROFS, "Path/File access error"},
      {Refusal::kPwrite, EACCES, "Path/File access error"},
      {Refusal::kPwrite, EAGAIN, "Permission denied"},
      {Refusal::kPwrite, ENOSPC, "Disk full"},
      {Refusal::kPwrite, EIO, "Device I/O error"},
      {Refusal::kShortPwrite, 0, "Disk full"},
      {Refusal::kFsync, EIO, "Device I/O error"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(std::string(c.message) + ", call " + std::to_string(c.call) + ", errno " +
                 std::to_string(c.error));
    platform::script::ScriptReset();
    const Bytes original = AceBytes();
    WriteBytes("ACE.DAT", original);
    faults::PickFirstAndEdit("42");
    // From the second edit on, the system refuses.
    platform::script::ScriptAction([&c] { Refuse(c, 0); });
    Keys("43\r");
    const platform::script::RunOutcome outcome = platform::script::RunScripted(ace::Start);
    testing_support::FakeFileCalls::Restore();

    EXPECT_FALSE(outcome.exhausted);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(
        StartsWith(platform::LastReportLine(), std::string(c.message) + " in module KVQ-ACE "))
        << platform::LastReportLine();
    // Row 22 still shows the first edit's message: the refused one has none.
    EXPECT_EQ(
        testing_support::ScreenText(22, 1, 32),
        "Offset 001 changed from " + core::HexByte(original[faults::kRow1Base + 1]) + " to 42");
    Bytes expected = original;
    expected[faults::kRow1Base + 1] = 0x42;
    const Bytes now = ReadBytes("ACE.DAT");
    if (c.call == Refusal::kPwrite || c.call == Refusal::kShortPwrite ||
        c.call == Refusal::kOpenForWriting) {
      EXPECT_EQ(now, expected);
    } else {
      // A failed flush may or may not have kept the byte; nothing else may differ.
      Bytes alsoSecond = expected;
      alsoSecond[faults::kRow1Base + 2] = 0x43;
      EXPECT_TRUE(now == expected || now == alsoSecond);
    }
  }
}

// Real file systems: a read-only mount, and a full one. Each skips where mounting is refused.
TEST_F(RefusalTest, ReadOnlyDataFileReportsAccessError) {
  if (!MountTmpfs(256)) GTEST_SKIP() << "cannot mount a file system here";
  faults::WriteAceDescriptions();
  const Bytes original = AceBytes();
  WriteBytes("ACE.DAT", original);
  ASSERT_TRUE(RemountReadOnly());
  faults::PickFirstAndEdit("42");
  const platform::script::RunOutcome outcome = platform::script::RunScripted(ace::Start);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(StartsWith(platform::LastReportLine(), "Path/File access error in module KVQ-ACE "))
      << platform::LastReportLine();
  // The grid showed the record before the refused edit.
  EXPECT_EQ(testing_support::GridCell(1), core::HexByte(original[faults::kRow1Base + 1]));
  EXPECT_EQ(ReadBytes("ACE.DAT"), original);
}

TEST_F(RefusalTest, MissingDataFileInReadOnlyFolderReportsAccessError) {
  if (!MountTmpfs(256)) GTEST_SKIP() << "cannot mount a file system here";
  faults::WriteAceDescriptions();
  testing_support::WriteFile("KVQ_ROS.DAT", "1,Name\r\nEND\r\n");
  ASSERT_TRUE(RemountReadOnly());
  struct Case {
    const char* name;
    void (*start)();
    const char* module;
  };
  for (const Case& c :
       {Case{"ace", ace::Start, "KVQ-ACE "}, Case{"roster", roster::Start, "TZROSTER"}}) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    Keys("\r");
    const platform::script::RunOutcome outcome = platform::script::RunScripted(c.start);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(StartsWith(platform::LastReportLine(),
                           std::string("Path/File access error in module ") + c.module))
        << platform::LastReportLine();
  }
  EXPECT_FALSE(testing_support::Exists("ACE.DAT"));
  EXPECT_FALSE(testing_support::Exists("ROSTER.DAT"));
}

// The file holds the first 1 KiB block only; an edit in the record behind it needs a new block on
// a full disk. The edit before it, inside the block, stays.
TEST_F(RefusalTest, FullDiskReportsAndKeepsEarlierEdits) {
  if (!MountExt2(512)) GTEST_SKIP() << "cannot mount a loop file system here";
  faults::WriteAceDescriptions();
  const Bytes original = AceBytes(1024);
  WriteBytes("ACE.DAT", original);
  ASSERT_TRUE(FillDisk());
  // Row 21 starts the file: pick it with R, R; edit offset 1. Then B picks row 1 (base 1302).
  Keys("RR\r\r5A\r\x1bLB\r\r6B\r");
  const platform::script::RunOutcome outcome = platform::script::RunScripted(ace::Start);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(StartsWith(platform::LastReportLine(), "Disk full in module KVQ-ACE "))
      << platform::LastReportLine();
  const Bytes now = ReadBytes("ACE.DAT");
  ASSERT_GE(now.size(), original.size());
  Bytes expected = original;
  expected[1] = 0x5A;
  EXPECT_EQ(Bytes(now.begin(), now.begin() + 1024), expected);
  // Whatever the file system left behind the block holds no written byte.
  for (std::size_t i = 1024; i < now.size(); ++i) EXPECT_EQ(now[i], 0) << "offset " << i;
}

// After the terminal is given back, the report is repeated on standard error with a line that
// names the file as resolved, the message, the system's reason and the folder; a data file the
// run had to create is named too.
TEST_F(RefusalTest, ExitNotesNameTheFileTheReasonAndTheFolder) {
  struct Case {
    const char* name;
    void (*arrange)();
    const char* notes;
  };
  const Case cases[] = {
      {"missing description file", [] { std::filesystem::remove("KVQ_ACE.DAT"); },
       "File not found in module KVQ-ACE  at address 0F10:0060\n"
       "kvq-ace: KVQ_ACE.DAT: File not found (No such file or directory) in /game\n"},
      {"refused write",
       [] {
         Refuse({Refusal::kPwrite, EACCES, ""}, 0);
         faults::PickFirstAndEdit("42");
       },
       "Path/File access error in module KVQ-ACE  at address 0F10:0030\n"
       "kvq-ace: ACE.DAT: Path/File access error (Permission denied) in /game\n"},
      {"full disk",
       [] {
         Refuse({Refusal::kPwrite, ENOSPC, ""}, 0);
         faults::PickFirstAndEdit("42");
       },
       "Disk full in module KVQ-ACE  at address 0F10:0030\n"
       "kvq-ace: ACE.DAT: Disk full (No space left on device) in /game\n"},
      {"not a regular file",
       [] {
         std::filesystem::remove("ACE.DAT");
         std::filesystem::create_directory("ACE.DAT");
         Keys("\r");
       },
       "Path/File access error in module KVQ-ACE  at address 0F10:0014\n"
       "kvq-ace: ACE.DAT: Path/File access error (not a regular file) in /game\n"},
      {"created data file",
       [] {
         std::filesystem::remove("ACE.DAT");
         Keys("\r{AltQ}");
       },
       "kvq-ace: created ACE.DAT in /game; it was not there\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::ScriptReset();
    faults::WriteAceDescriptions();
    std::filesystem::remove_all("ACE.DAT");
    WriteBytes("ACE.DAT", AceBytes());
    c.arrange();
    platform::script::RunScripted(ace::Start);
    testing_support::FakeFileCalls::Restore();
    EXPECT_EQ(platform::ExitNotes("kvq-ace", "/game"), c.notes);
  }
}

}  // namespace
