// The change journal is the user's alone: a journal another user or a link could have put in place
// is neither read for --undo nor appended to, a FIFO in its place is never opened, the cut-back
// never opens a file that is there, and history shows every field of a line escaped.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ace/start.h"
#include "core/byte_text.h"
#include "core/journal.h"
#include "faults_fixture.h"
#include "journal_support.h"
#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"
#include "platform/files/journal.h"

namespace {

using faults::AceBytes;
using faults::Bytes;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using testing_support::WriteFile;

constexpr std::int64_t kForgedOffset = faults::kRow1Base + 1;

class JournalTrustTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteBytes("ACE.DAT", AceBytes());
    std::filesystem::create_directories(Folder());
    chmod(Folder().c_str(), 0700);
  }
  static std::string Folder() { return platform::FindJournalFolder().path; }
  static std::string JournalName() {
    return platform::JournalFileName(platform::DataFilePath("ACE.DAT"));
  }
  static std::string JournalPath() { return Folder() + "/" + JournalName(); }

  // A line --undo acts on: the first pilot's offset 1 of ACE.DAT went from EE to what it holds.
  static std::string ForgedLine(const std::string& time = "") {
    struct stat info {};
    EXPECT_EQ(stat("ACE.DAT", &info), 0);
    core::JournalEntry e;
    core::StampEntry(e);
    if (!time.empty()) e.Time = time;
    e.Program = "kvq-ace";
    e.DataPath = platform::DataFilePath("ACE.DAT");
    e.Identity = {info.st_dev, info.st_ino};
    e.RecordNumber = 1;
    e.RecordName = "First";
    e.RecordOffset = 1;
    e.FileOffset = kForgedOffset;
    e.OldValue = 0xEE;
    e.NewValue = AceBytes()[kForgedOffset];
    return core::FormatEntry(e) + "\n";
  }
  // The journal holding the forged line, as this user's own file of mode 0600.
  static void WriteJournal(const std::string& text) {
    WriteFile(JournalPath(), text);
    chmod(JournalPath().c_str(), 0600);
  }

  // The journal is refused with a reason naming it and saying why, by every way in: --history,
  // --undo and an append; nothing is written into it or into ACE.DAT.
  static void ExpectRefused(const std::string& why) {
    const Bytes journal = ReadBytes(JournalPath());
    const platform::JournalRead read = platform::ReadJournal(JournalName());
    EXPECT_TRUE(read.lines.empty());
    EXPECT_EQ(read.error.rfind(JournalPath() + ": ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find(why), std::string::npos) << read.error;
    EXPECT_EQ(faults::HistoryPrinted(), std::make_pair(1, std::string()));
    EXPECT_EQ(faults::UndoPrinted(1), std::make_pair(1, std::string()));
    EXPECT_EQ(platform::AppendJournalLine(JournalName(), "appended"), read.error);
    EXPECT_EQ(ReadBytes(JournalPath()), journal);
    EXPECT_EQ(ReadBytes("ACE.DAT"), AceBytes());
  }
};

struct Planting {
  const char* name;
  void (*plant)(const std::string& journal, const std::string& folder);
  const char* why;  // empty: the journal is sound and --undo acts on it
};

const Planting kPlantings[] = {
    {"private", [](const std::string&, const std::string&) {}, ""},
    {"mode 0666", [](const std::string& j, const std::string&) { chmod(j.c_str(), 0666); },
     "mode 0666, not 0600"},
    {"mode 0640", [](const std::string& j, const std::string&) { chmod(j.c_str(), 0640); },
     "mode 0640, not 0600"},
    {"second link", [](const std::string& j, const std::string&) { link(j.c_str(), "elsewhere"); },
     "2 hard links, not 1"},
    {"folder 0777", [](const std::string&, const std::string& f) { chmod(f.c_str(), 0777); },
     "folder writable by others; remove it"},
    {"folder 0730", [](const std::string&, const std::string& f) { chmod(f.c_str(), 0730); },
     "folder writable by others; remove it"},
};

TEST_F(JournalTrustTest, OnlyAPrivateJournalIsReadOrAppended) {
  for (const Planting& p : kPlantings) {
    SCOPED_TRACE(p.name);
    WriteBytes("ACE.DAT", AceBytes());
    std::filesystem::remove("elsewhere");
    chmod(Folder().c_str(), 0700);
    WriteJournal(ForgedLine());
    p.plant(JournalPath(), Folder());
    if (*p.why != '\0') {
      ExpectRefused(p.why);
      continue;
    }
    // The forged line is one --undo acts on, so each refusal above kept EE out of the file.
    EXPECT_EQ(faults::UndoPrinted(1).first, 0);
    EXPECT_EQ(ReadBytes("ACE.DAT")[kForgedOffset], 0xEE);
  }
}

// Another user's file is refused whatever its mode. Only root can give a file to another user.
TEST_F(JournalTrustTest, AJournalOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the journal to another user needs root";
  WriteJournal(ForgedLine());
  ASSERT_EQ(chown(JournalPath().c_str(), 65534, 65534), 0);
  ExpectRefused("owned by another user; remove it");
}

// A folder others may write is distrusted as long as the journal found in it stays, so a second
// look refuses it too; once the user removes it, a new journal starts and the folder is 0700.
TEST_F(JournalTrustTest, AFolderOthersMayWriteIsTrustedAgainOnceTheJournalIsRemoved) {
  WriteJournal(ForgedLine());
  ASSERT_EQ(chmod(Folder().c_str(), 0777), 0);
  ExpectRefused("folder writable by others");
  ExpectRefused("folder writable by others");
  std::filesystem::remove(JournalPath());
  EXPECT_EQ(platform::ReadJournal(JournalName()).error, "");
  ASSERT_EQ(platform::AppendJournalLine(JournalName(), "fresh"), "");
  EXPECT_EQ(platform::ReadJournal(JournalName()).lines, std::vector<std::string>{"fresh"});
  struct stat info {};
  ASSERT_EQ(stat(Folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A writer waits in open() on a FIFO in the journal's place until a reader opens it: it is still
// waiting after --history, --undo and an append, so none of them opened the FIFO.
TEST_F(JournalTrustTest, AFifoInTheJournalsPlaceIsNeverOpened) {
  ASSERT_EQ(mkfifo(JournalPath().c_str(), 0600), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const std::string line = ForgedLine();
    static_cast<void>(write(ready[1], "r", 1));
    const int fd = open(JournalPath().c_str(), O_WRONLY);
    static_cast<void>(write(fd, line.data(), line.size()));
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  usleep(100 * 1000);  // into its open()
  EXPECT_NE(platform::ReadJournal(JournalName()).error.find("not a regular file"),
            std::string::npos);
  EXPECT_EQ(faults::HistoryPrinted().first, 1);
  EXPECT_EQ(faults::UndoPrinted(1).first, 1);
  EXPECT_NE(platform::AppendJournalLine(JournalName(), "x").find("not a regular file"),
            std::string::npos);
  // An open would have let the writer go on to write and end; it is given half a second.
  int status = 0;
  pid_t ended = 0;
  for (int k = 0; k < 50 && ended == 0; ++k) {
    usleep(10 * 1000);
    ended = waitpid(writer, &status, WNOHANG);
  }
  EXPECT_EQ(ended, 0) << "the FIFO was opened";
  if (ended == 0) {
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
  }
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(ReadBytes("ACE.DAT"), AceBytes());
}

// A journal that is a second name of ACE.DAT takes no line: the edit is made and row 22 says it
// cannot be undone and why. Once the user removes the journal's name, the next change starts a
// new journal, row 22 keeps nothing of the earlier reason, and U takes back only that change.
TEST_F(JournalTrustTest, AJournalLinkedToTheGameFileTakesNoLine) {
  faults::WriteAceDescriptions();
  ASSERT_EQ(link("ACE.DAT", JournalPath().c_str()), 0);
  std::vector<std::string> rows;
  const auto row22 = [&rows] { rows.push_back(testing_support::ScreenText(22)); };
  faults::PickFirstAndEdit("42");
  platform::script::ScriptAction(row22);
  platform::script::ScriptAction([] { std::filesystem::remove(JournalPath()); });
  testing_support::Keys("43\r");  // offset 2
  platform::script::ScriptAction(row22);
  testing_support::Keys("\x1bUU");  // out of value entry, then U twice
  platform::script::ScriptAction(row22);
  platform::script::RunScripted(ace::Start);
  ASSERT_EQ(rows.size(), 3u);
  Bytes expected = AceBytes();
  EXPECT_NE(rows[0].find("to 42; no undo: 2 hard links, not 1"), std::string::npos) << rows[0];
  const std::string second =
      "Offset 002 changed from " + core::HexByte(expected[kForgedOffset + 1]) + " to 43";
  EXPECT_EQ(rows[1], second + std::string(80 - second.size(), ' '));
  EXPECT_EQ(rows[2].rfind("Nothing to undo", 0), 0u) << rows[2];
  expected[kForgedOffset] = 0x42;
  EXPECT_EQ(ReadBytes("ACE.DAT"), expected);
  // The change to 43 and its undo; the change to 42 could not be taken back.
  EXPECT_EQ(platform::ReadJournal(JournalName()).lines.size(), 2u);
}

// The cut-back never opens a file left under its working name: neither a hard link nor a
// symbolic link to ACE.DAT there takes the kept lines, and the journal is replaced whole.
TEST_F(JournalTrustTest, TheCutBackNeverWritesIntoAFileLeftUnderItsName) {
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    std::filesystem::remove(JournalPath());
    ASSERT_EQ(platform::AppendJournalLine(JournalName(), "first"), "");
    {
      std::ofstream out(JournalPath(), std::ios::app);
      for (int k = 0; k < 25000; ++k) out << "line " << k << std::string(200, '.') << "\n";
    }
    const std::string fresh = JournalPath() + ".new";
    const std::filesystem::path game = dir_ / "ACE.DAT";
    ASSERT_EQ(hard ? link(game.c_str(), fresh.c_str()) : symlink(game.c_str(), fresh.c_str()), 0);
    ASSERT_EQ(platform::AppendJournalLine(JournalName(), "last"), "");
    EXPECT_EQ(ReadBytes("ACE.DAT"), AceBytes());
    EXPECT_EQ(std::filesystem::hard_link_count(game), 1u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(fresh)));
    const platform::JournalRead read = platform::ReadJournal(JournalName());
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.lines.size(), platform::kJournalKeep);
    EXPECT_EQ(read.lines.back(), "last");
  }
}

int directorySyncs = 0;
int CountingFsync(int fd) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) ++directorySyncs;
  return platform::SystemFileCalls().fsync(fd);
}

// The journal's first creation and its replacement by the cut-back sync the folder, so that the
// name is on the disk with the line; an append to a journal that is there does not. A new journal
// is 0600 whatever the umask, so that the next append takes it.
TEST_F(JournalTrustTest, CreatingOrReplacingTheJournalSyncsTheFolder) {
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.fsync = CountingFsync;
  testing_support::FakeFileCalls::Set(calls);
  const mode_t umaskBefore = umask(0277);
  directorySyncs = 0;
  const std::string first = platform::AppendJournalLine(JournalName(), "first");
  umask(umaskBefore);
  ASSERT_EQ(first, "");
  EXPECT_EQ(directorySyncs, 1);
  struct stat info {};
  ASSERT_EQ(stat(JournalPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  directorySyncs = 0;
  ASSERT_EQ(platform::AppendJournalLine(JournalName(), "second"), "");
  EXPECT_EQ(directorySyncs, 0);
  {
    std::ofstream out(JournalPath(), std::ios::app);
    for (int k = 0; k < 25000; ++k) out << "line " << k << std::string(200, '.') << "\n";
  }
  ASSERT_EQ(platform::AppendJournalLine(JournalName(), "third"), "");
  EXPECT_EQ(directorySyncs, 1);
  EXPECT_EQ(platform::ReadJournal(JournalName()).lines.size(), platform::kJournalKeep);
}

// A line whose time and name carry terminal controls (a title change, a clear screen, C1 CSI in
// both forms) is shown by --history and --undo in printable ASCII only.
TEST_F(JournalTrustTest, HistoryAndUndoShowEveryJournalFieldEscaped) {
  WriteJournal(
      ForgedLine("\x1b]0;owned\x07\x1b[2J\xc2\x9b\x9b"
                 "1m"));
  const auto printable = [](const std::string& text) {
    for (const char c : text) {
      if (c != '\n' &&
          (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)) {
        return false;
      }
    }
    return true;
  };
  const auto [shown, history] = faults::HistoryPrinted();
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(printable(history)) << history;
  EXPECT_EQ(history.rfind("\\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B\\x9B1m  change  Pilot B1", 0), 0u)
      << history;
  const auto [undone, printed] = faults::UndoPrinted(1);
  EXPECT_EQ(undone, 0);
  EXPECT_TRUE(printable(printed)) << printed;
  EXPECT_EQ(printed.rfind("\\x1B]0;owned", 0), 0u) << printed;
}

}  // namespace
