#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/program.h"
#include "test_support.h"

namespace {

using namespace testing_support;

class FilesTest : public TempDirTest {};

// Runs body, which must end the program with the error report; returns the report line.
template <class Body>
std::string ReportOf(Body body) {
  const platform::RunOutcome outcome = platform::RunScripted(std::function<void()>(body));
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 1);
  return platform::LastReportLine();
}

TEST_F(FilesTest, OpeningAMissingFileCreatesItEmpty) {
  platform::ByteFile f = platform::OpenByteFile("ACE.DAT");
  EXPECT_EQ(platform::ByteFileLength(f), 0);
  EXPECT_EQ(platform::ReadByteAt(f, 0), 0);
  platform::CloseByteFile(f);
  EXPECT_TRUE(Exists("ACE.DAT"));
  EXPECT_EQ(f.fd, -1);
}

TEST_F(FilesTest, ReadsAtOrPastTheEndYieldZero) {
  WriteBytes("data", {1, 2, 3});
  platform::ByteFile f = platform::OpenByteFile("data");
  EXPECT_EQ(platform::ReadByteAt(f, 2), 3);
  EXPECT_EQ(platform::ReadByteAt(f, 3), 0);
  EXPECT_EQ(platform::ReadByteAt(f, 100000), 0);
  platform::CloseByteFile(f);
}

TEST_F(FilesTest, AWritePastTheEndExtendsWithZeros) {
  WriteBytes("data", {9});
  platform::ByteFile f = platform::OpenByteFile("data");
  platform::WriteByteAt(f, 4, 0xAB);
  platform::CloseByteFile(f);
  EXPECT_EQ(ReadBytes("data"), (Bytes{9, 0, 0, 0, 0xAB}));
}

TEST_F(FilesTest, AReadOnlyFileServesReadsAndRefusesWrites) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
  WriteBytes("ro.dat", {7, 8});
  chmod("ro.dat", 0444);
  const std::string report = ReportOf([] {
    platform::ByteFile f = platform::OpenByteFile("RO.DAT");
    EXPECT_EQ(platform::ReadByteAt(f, 1), 8);
    platform::WriteByteAt(f, 0, 1);
  });
  EXPECT_EQ(report.rfind("Path/File access error in module ", 0), 0u) << report;
  EXPECT_EQ(ReadBytes("ro.dat"), (Bytes{7, 8}));
}

TEST_F(FilesTest, ARefusedWriteIsReportedEvenForRoot) {
  // Root ignores file modes, so the refusal is made by the system call seam instead.
  WriteBytes("data", {1});
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.pwrite = [](int, const void*, unsigned long, long) -> long {
    errno = EROFS;
    return -1;
  };
  platform::SetFileCalls(calls);
  const std::string report = ReportOf([] {
    platform::ByteFile f = platform::OpenByteFile("data");
    platform::WriteByteAt(f, 0, 2);
  });
  platform::SetFileCalls(platform::SystemFileCalls());
  EXPECT_EQ(report.rfind("Path/File access error", 0), 0u) << report;
  EXPECT_EQ(ReadBytes("data"), (Bytes{1}));
}

TEST_F(FilesTest, ErrorNumbersMapToTheReportMessages) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},
      {EACCES, "Path/File access error"},
      {EROFS, "Path/File access error"},
      {EAGAIN, "Permission denied"},
      {ENOSPC, "Disk full"},
      {EIO, "Device I/O error"},
  };
  for (const auto& [error, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(platform::FileErrorMessage(error), message);
  }
}

TEST_F(FilesTest, NamesDifferingInCaseReachOneFile) {
  WriteBytes("roster.dat", {1});
  WriteBytes("ROSTER.DAT", {2});
  // Among the matches the first in byte order wins, whatever case was asked for.
  EXPECT_EQ(platform::ResolveFileName("roster.DAT"), "ROSTER.DAT");
  EXPECT_EQ(platform::ResolveFileName("Roster.Dat"), "ROSTER.DAT");
  platform::ByteFile f = platform::OpenByteFile("roster.DAT");
  EXPECT_EQ(platform::ReadByteAt(f, 0), 2);
  platform::CloseByteFile(f);
  // With no match the name is used as given.
  EXPECT_EQ(platform::ResolveFileName("new.DAT"), "new.DAT");
}

TEST_F(FilesTest, AnExistingFileIsFoundUnderAnotherCase) {
  WriteBytes("Ace.Dat", {5});
  platform::ByteFile f = platform::OpenByteFile("ACE.DAT");
  EXPECT_EQ(platform::ReadByteAt(f, 0), 5);
  platform::CloseByteFile(f);
  EXPECT_FALSE(Exists("ACE.DAT") && Exists("Ace.Dat") &&
               std::filesystem::equivalent("ACE.DAT", "Ace.Dat") == false);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FilesTest, AFolderThatRefusesTheNewFileIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files anywhere";
  std::filesystem::create_directory("locked");
  chmod("locked", 0555);
  std::filesystem::current_path("locked");
  const std::string report = ReportOf([] { platform::OpenByteFile("ACE.DAT"); });
  std::filesystem::current_path("..");
  EXPECT_EQ(report.rfind("Path/File access error", 0), 0u) << report;
}

struct ItemCase {
  const char* name;
  std::string text;
  std::vector<std::string> items;
};

TEST_F(FilesTest, TextItemsFollowTheReaderRules) {
  const ItemCase cases[] = {
      {"comma and line end", "5,Rank\r\n", {"5", "Rank"}},
      {"two lines", "5\r\nRank\r\n", {"5", "Rank"}},
      {"unix line ends", "5\nRank\n7,x\n", {"5", "Rank", "7", "x"}},
      {"blanks before skipped, trailing blanks cut", "  5 ,  Rank  \r\n", {"5", "Rank"}},
      {"leading tabs removed", "\t\tx,\ty\r\n", {"x", "y"}},
      {"quoted with comma and line end", "\"a, b\r\nc\" ,next\r\n", {"a, b\r\nc", "next"}},
      {"quoted then line end", "\"q\"\r\nz\r\n", {"q", "z"}},
      {"empty line is an empty item", "\r\n1\r\n", {"", "1"}},
      {"empty item after comma", "3,\r\n", {"3", ""}},
      {"last item without line end", "END", {"END"}},
      {"blanks inside kept", "a b  c\r\n", {"a b  c"}},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::TextFile file{c.text, 0};
    for (const std::string& expected : c.items) EXPECT_EQ(platform::ReadTextItem(file), expected);
    EXPECT_EQ(file.position, c.text.size());
  }
}

TEST_F(FilesTest, NoItemLeftIsInputPastEndOfFile) {
  const std::string report = ReportOf([] {
    platform::TextFile file{"1,a\r\n   ", 0};
    platform::ReadTextItem(file);
    platform::ReadTextItem(file);
    platform::ReadTextItem(file);
  });
  EXPECT_EQ(report.rfind("Input past end of file in module ", 0), 0u) << report;
}

TEST_F(FilesTest, AMissingTextFileIsFileNotFound) {
  const std::string report = ReportOf([] { platform::OpenTextFile("KVQ_ACE.DAT"); });
  EXPECT_EQ(report.rfind("File not found in module ", 0), 0u) << report;
}

}  // namespace
