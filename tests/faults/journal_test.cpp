// The change journal under faults: a SIGKILL between the entry and the byte, two writers at
// once, the bound on its length, and the modes and links of its folder and file.
#include "core/journal.h"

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

std::vector<std::string> JournalLines() {
  const platform::JournalRead read =
      platform::ReadJournal(platform::JournalFileName(platform::DataFilePath("ACE.DAT")));
  EXPECT_EQ(read.error, "");
  return read.lines;
}

long KillingPwrite(int, const void*, unsigned long, long) {
  raise(SIGKILL);
  return -1;
}

class JournalTest : public testing_support::TempDirTest {};

// The program is killed after the entry is in the journal and before the byte is written: the
// file keeps its byte, history marks the entry as not applied, and --undo passes over it.
TEST_F(JournalTest, AKillBetweenEntryAndByteLeavesAnEntryNotApplied) {
  faults::WriteAceDescriptions();
  const Bytes original = AceBytes();
  WriteBytes("ACE.DAT", original);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    faults::PickFirstAndEdit("42");
    platform::FileCalls calls = platform::SystemFileCalls();
    calls.pwrite = KillingPwrite;
    testing_support::FakeFileCalls::Set(calls);
    platform::script::RunScripted(ace::Start);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(ReadBytes("ACE.DAT"), original);
  ASSERT_EQ(JournalLines().size(), 1u);

  const auto [shown, history] = faults::HistoryPrinted();
  EXPECT_EQ(shown, 0);
  EXPECT_NE(history.find("Pilot B1"), std::string::npos) << history;
  EXPECT_NE(history.find("offset 001  0x0517 1303  " +
                         core::HexByte(original[faults::kRow1Base + 1]) + " -> 42  (not applied)"),
            std::string::npos)
      << history;
  const auto [undone, printed] = faults::UndoPrinted(1);
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(ReadBytes("ACE.DAT"), original);
}

// Two processes append at once: every line arrives whole.
TEST_F(JournalTest, TwoWritersAtOnceLoseNoEntry) {
  constexpr int kEach = 300;
  const std::string journal = platform::JournalFileName("/nowhere/ACE.DAT");
  std::vector<pid_t> children;
  for (char who : {'a', 'b'}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int k = 0; k < kEach; ++k) {
        const std::string line(100 + k % 50, who);
        if (!platform::AppendJournalLine(journal, line).empty()) _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const platform::JournalRead read = platform::ReadJournal(journal);
  ASSERT_EQ(read.lines.size(), 2u * kEach);
  int each[2] = {0, 0};
  for (const std::string& line : read.lines) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line, std::string(line.size(), line[0]));  // no line holds bytes of the other
    ++each[line[0] - 'a'];
  }
  EXPECT_EQ(each[0], kEach);
  EXPECT_EQ(each[1], kEach);
}

// A journal past its bound keeps its newest kJournalKeep lines and the one just added.
TEST_F(JournalTest, ALongJournalKeepsItsNewestLines) {
  const std::string journal = platform::JournalFileName("/nowhere/ACE.DAT");
  ASSERT_EQ(platform::AppendJournalLine(journal, "first"), "");
  const std::string path = platform::FindJournalFolder().path + "/" + journal;
  {
    std::ofstream out(path, std::ios::app);
    for (int k = 0; k < 25000; ++k) out << "line " << k << std::string(200, '.') << "\n";
  }
  ASSERT_EQ(platform::AppendJournalLine(journal, "last"), "");
  const platform::JournalRead read = platform::ReadJournal(journal);
  ASSERT_EQ(read.lines.size(), platform::kJournalKeep);
  EXPECT_EQ(read.lines.back(), "last");
  EXPECT_EQ(read.lines.front(),
            "line " + std::to_string(25000 - platform::kJournalKeep + 1) + std::string(200, '.'));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The folder is made 0700 and the file 0600; a symbolic link in the folder's or the file's place
// is not followed, and the append says why.
TEST_F(JournalTest, FolderAndFileModesAndLinks) {
  const std::string journal = platform::JournalFileName("/nowhere/ACE.DAT");
  ASSERT_EQ(platform::AppendJournalLine(journal, "x"), "");
  const std::string folder = platform::FindJournalFolder().path;
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder + "/" + journal).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The journal file a link to a file elsewhere: refused, the target untouched.
  std::filesystem::remove(folder + "/" + journal);
  WriteBytes("target", {});
  std::filesystem::create_symlink(dir_ / "target", folder + "/" + journal);
  EXPECT_NE(platform::AppendJournalLine(journal, "y").find("symbolic link"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "target"), 0u);

  // The folder a link: refused.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(dir_ / "elsewhere");
  std::filesystem::create_symlink(dir_ / "elsewhere", folder);
  EXPECT_NE(platform::AppendJournalLine(journal, "z").find("symbolic link"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "elsewhere"));
}

}  // namespace
