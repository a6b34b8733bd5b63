
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <span>

#include "platform/files/byte_files.h"
#include "platform/files/data_write.h"
#include "platform/files/file_facts.h"
#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"
#include "platform/files/read_only_file.h"
#include "platform/files/text_items.h"
#include "platform/run/report.h"
#include "test_support.h"

namespace {

using namespace testing_support;

// What a load saw of a small data file: its identity and all its bytes, as the grid shows a
// record.
struct Seen {
  platform::FileIdentity identity;
  Bytes bytes;
};
Seen Load(const char* name) {
  platform::ByteFile f = platform::OpenByteFile(name);
  Seen seen{f.identity, Bytes(static_cast<std::size_t>(platform::ByteFileLength(f)))};
  platform::ReadBlockAt(f, 0, seen.bytes);
  platform::CloseByteFile(f);
  return seen;
}

// Writes value at offset through the one checked write, over what the load saw; a refusal ends
// with the error report, as in the editor.
void WriteOver(const char* name, const Seen& seen, std::int64_t offset, std::uint8_t value) {
  platform::ByteWrite write;
  write.name = name;
  write.identity = seen.identity;
  write.offset = offset;
  write.value = value;
  write.record = seen.bytes;
  write.present = seen.bytes.size();
  const platform::WriteResult result = platform::WriteCheckedByte(write);
  if (result.verdict != platform::WriteVerdict::kWritten) platform::FailWrite(result);
}

// The tests use relative names and one of them counts the entries of ".", so each needs to start
// in an empty current folder.
class FilesTest : public TempDirTest {};

// Runs body, which must end the program with the error report; returns the report line.
template <class Body>
std::string ReportOf(Body body) {
  const platform::script::RunOutcome outcome =
      platform::script::RunScripted(std::function<void()>(body));
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(outcome.status, 1);
  return platform::LastReportLine();
}

TEST_F(FilesTest, OpeningAMissingFileCreatesItEmpty) {
  // The open alone creates the file; nothing is written before the later Exists check.
  platform::ByteFile f = platform::OpenByteFile("ACE.DAT");
  EXPECT_EQ(platform::ByteFileLength(f), 0);
  EXPECT_EQ(platform::ReadByteAt(f, 0), 0);
  platform::CloseByteFile(f);
  EXPECT_TRUE(Exists("ACE.DAT"));
  // CloseByteFile takes the file by reference and leaves its handle closed.
  EXPECT_FALSE(f.handle.IsOpen());
}

TEST_F(FilesTest, ReadsAtOrPastTheEndYieldZero) {
  WriteBytes("data", {1, 2, 3});
  platform::ByteFile f = platform::OpenByteFile("data");
  // Offsets count from 0, so in a file of three bytes offset 2 is the last byte and offset 3 the
  // first past the end.
  EXPECT_EQ(platform::ReadByteAt(f, 2), 3);
  EXPECT_EQ(platform::ReadByteAt(f, 3), 0);
  EXPECT_EQ(platform::ReadByteAt(f, 100000), 0);
  platform::CloseByteFile(f);
}

TEST_F(FilesTest, AWritePastTheEndExtendsWithZeros) {
  WriteBytes("data", {9});
  WriteOver("data", Load("data"), 4, 0xAB);
  EXPECT_EQ(ReadBytes("data"), (Bytes{9, 0, 0, 0, 0xAB}));
}

// ctest's summary names a skipped test without its message, so the names say when they skip.
TEST_F(FilesTest, AReadOnlyFileServesReadsAndRefusesWritesUnlessRunAsRoot) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write read-only files: run as another user";
  WriteBytes("ro.dat", {7, 8});
  chmod("ro.dat", 0444);
  const std::string report = ReportOf([] {
    platform::ByteFile f = platform::OpenByteFile("RO.DAT");
    EXPECT_EQ(platform::ReadByteAt(f, 1), 8);
    WriteOver("RO.DAT", Seen{f.identity, {7, 8}}, 0, 1);
  });
  EXPECT_EQ(report.rfind("Path/File access error in module ", 0), 0u) << report;
  EXPECT_EQ(ReadBytes("ro.dat"), (Bytes{7, 8}));
}

// A fake seam ends with its guard, also when the code under it leaves early.
TEST_F(FilesTest, AFakeSeamEndsWithItsGuard) {
  WriteBytes("data", {1});
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.pwrite = [](int, const void*, unsigned long, long) -> long {
    errno = EROFS;
    return -1;
  };
  const auto write = [] {
    return platform::script::RunScripted([] { WriteOver("data", Load("data"), 0, 2); });
  };
  const auto leaveEarly = [&] {
    const FakeFileCalls fake(calls);
    if (write().status != 0) return;
    ADD_FAILURE() << "the fake pwrite was not in place";
  };
  leaveEarly();
  EXPECT_EQ(ReadBytes("data"), (Bytes{1}));
  EXPECT_EQ(write().status, 0) << platform::LastReportLine();
  EXPECT_EQ(ReadBytes("data"), (Bytes{2}));
}

TEST_F(FilesTest, ARefusedWriteIsReportedEvenForRoot) {
  // Root ignores file modes, so the refusal is made by the system call seam instead.
  WriteBytes("data", {1});
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.pwrite = [](int, const void*, unsigned long, long) -> long {
    errno = EROFS;
    return -1;
  };
  testing_support::FakeFileCalls::Set(calls);
  const std::string report = ReportOf([] { WriteOver("data", Load("data"), 0, 2); });
  testing_support::FakeFileCalls::Restore();
  EXPECT_EQ(report.rfind("Path/File access error", 0), 0u) << report;
  EXPECT_EQ(ReadBytes("data"), (Bytes{1}));
}

TEST_F(FilesTest, ErrorNumbersMapToTheReportMessages) {
  // EAGAIN has a message of its own, while ENXIO and ELOOP share the one for refused access. A
  // change to the mapping also changes the report lines that other tests here compare.
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "File not found"},
      {EACCES, "Path/File access error"},
      {EROFS, "Path/File access error"},
      {EAGAIN, "Permission denied"},
      {ENXIO, "Path/File access error"},
      {ELOOP, "Path/File access error"},
      {ENOSPC, "Disk full"},
      {EIO, "Device I/O error"},
  };
  for (const auto& [error, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(platform::FileErrorMessage(error), message);
  }
}

TEST_F(FilesTest, NamesDifferingInCaseReachOneFile) {
  // Both files can exist together only on a file system that tells case apart. Upper-case letters
  // come before lower-case ones in byte order, 'R' being 0x52 and 'r' 0x72, so ROSTER.DAT wins.
  WriteBytes("roster.dat", {1});
  WriteBytes("ROSTER.DAT", {2});
  // Among the matches the first in byte order wins, whatever case was asked for.
  EXPECT_EQ(platform::ResolveFileName("roster.DAT"), "ROSTER.DAT");
  EXPECT_EQ(platform::ResolveFileName("Roster.Dat"), "ROSTER.DAT");
  // The byte 2 comes from ROSTER.DAT, which shows that opening goes through the same name
  // resolution.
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
  // This fails only if both names exist and lead to different files. On a file system that ignores
  // case both names exist but are equivalent, and the check still passes.
  EXPECT_FALSE(Exists("ACE.DAT") && Exists("Ace.Dat") &&
               std::filesystem::equivalent("ACE.DAT", "Ace.Dat") == false);
  // The iterator leaves out "." and "..", so a count of 1 means that the open added no second
  // entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

// Every open the file layer made, with its flags.
struct Opened {
  // A copy of the text, because the pointer given to open need not outlive the call.
  std::string path;
  int flags;
};
// Tests clear this list just before the opens they want to count, as it carries over from one run
// to the next.
std::vector<Opened> opened;

platform::FileCalls RecordingCalls() {
  platform::FileCalls calls = platform::SystemFileCalls();
  // The attempt is recorded before it is passed on, so an open that then fails is counted too.
  calls.open = [](const char* path, int flags, int mode) {
    opened.push_back({path, flags});
    return platform::SystemFileCalls().open(path, flags, mode);
  };
  return calls;
}

// The ways into the file layer that open a named file; each refuses what is not a regular file.
struct Opener {
  const char* name;
  void (*open)(const char* name);
};
const Opener kOpeners[] = {
    {"byte file", [](const char* name) { platform::OpenByteFile(name); }},
    {"checked write",
     [](const char* name) {
       WriteOver(name, Seen{{1, 1}, {0}}, 0, 1);
     }},
    {"text file", [](const char* name) { platform::OpenTextFile(name); }},
    {"peek", [](const char* name) { EXPECT_FALSE(platform::PeekByteAt(name, 0).found); }},
};

TEST_F(FilesTest, WhatIsNotARegularFileIsNeverOpened) {
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  std::filesystem::create_symlink("/dev/null", "null");
  std::filesystem::create_symlink("fifo", "to-fifo");
  std::filesystem::create_directory("folder");
  testing_support::FakeFileCalls::Set(RecordingCalls());
  for (const char* entry : {"FIFO", "NULL", "TO-FIFO", "FOLDER"}) {
    for (const Opener& opener : kOpeners) {
      SCOPED_TRACE(std::string(entry) + " as " + opener.name);
      opened.clear();
      alarm(10);  // an open that waits on the FIFO ends the test process
      const platform::script::RunOutcome outcome =
          platform::script::RunScripted([&opener, entry] { opener.open(entry); });
      alarm(0);
      if (std::string_view(opener.name) != "peek") {
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(platform::LastReportLine().rfind("Path/File access error in module ", 0), 0u)
            << platform::LastReportLine();
      }
      EXPECT_TRUE(opened.empty()) << opened.front().path << " was opened";
    }
  }
}

// A stat that finds a regular file where there is none, as when a FIFO is put in the file's place
// between the check and the open.
int SwappedStat(const char* path, struct stat* info) {
  // The real stat runs first, so a missing entry still fails as usual; only a successful answer
  // about "fifo" has its type changed.
  const int result = platform::SystemFileCalls().stat(path, info);
  if (result == 0 && std::string_view(path) == "fifo") info->st_mode = S_IFREG | 0644;
  return result;
}

TEST_F(FilesTest, AnEntrySwappedInAfterTheCheckIsRefusedByItsDescriptor) {
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  platform::FileCalls calls = RecordingCalls();
  calls.stat = SwappedStat;
  testing_support::FakeFileCalls::Set(calls);
  for (const Opener& opener : kOpeners) {
    SCOPED_TRACE(opener.name);
    opened.clear();
    alarm(10);
    const platform::script::RunOutcome outcome =
        platform::script::RunScripted([&opener] { opener.open("fifo"); });
    alarm(0);
    EXPECT_EQ(opened.size(), 1u) << "the open after the check was not made";
    if (std::string_view(opener.name) != "peek") {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(platform::LastReportLine().rfind("Path/File access error in module ", 0), 0u)
          << platform::LastReportLine();
    }
  }
}

TEST_F(FilesTest, EveryOpenIsMadeWithoutTakingATerminal) {
  WriteBytes("data", {1, 2});
  WriteFile("text", "1\r\n");
  testing_support::FakeFileCalls::Set(RecordingCalls());
  opened.clear();
  const platform::script::RunOutcome outcome = platform::script::RunScripted([] {
    platform::ByteFile created = platform::OpenByteFile("new");
    platform::ByteFile existing = platform::OpenByteFile("data");
    WriteOver("data", Seen{existing.identity, {1, 2}}, 0, 1);
    platform::TextFile text = platform::OpenTextFile("text");
    const platform::PeekedByte peeked = platform::PeekByteAt("data", 1);
    EXPECT_TRUE(peeked.found);
    EXPECT_EQ(peeked.value, 2);
  });
  testing_support::FakeFileCalls::Restore();
  EXPECT_EQ(outcome.status, 0) << platform::LastReportLine();
  EXPECT_EQ(opened.size(), 5u);
  for (const Opened& open : opened) {
    SCOPED_TRACE(open.path);
    EXPECT_EQ(open.flags & O_NOCTTY, O_NOCTTY);
    EXPECT_EQ(open.flags & O_NONBLOCK, O_NONBLOCK);
  }
}

// The journal names a data file by the identity its change read; --undo compares it with the one
// it reads now. Every way into the file names it alike, birth time included where the file system
// keeps one.
TEST_F(FilesTest, EveryOpenNamesAFileByTheSameIdentity) {
  WriteBytes("data", {1, 2});
  platform::ByteFile loaded = platform::OpenByteFile("data");
  const platform::FileIdentity identity = loaded.identity;
  platform::CloseByteFile(loaded);
  EXPECT_EQ(platform::OpenReadOnly("data").identity, identity);
  EXPECT_EQ(platform::PeekByteAt("data", 0).identity, identity);
}

TEST_F(FilesTest, AResolvedNameHoldsWhileItsEntryStays) {
  WriteBytes("ace.dat", {1});
  EXPECT_EQ(platform::ResolveFileName("ACE.DAT"), "ace.dat");
  // A name that comes first in byte order: a scan would choose it, but the entry resolved before
  // is still there, so the folder is not read again and the same file is reached.
  WriteBytes("ACE.DAT", {2});
  // A fresh scan would give ACE.DAT here, so the lower-case answer shows that the earlier result
  // was kept.
  EXPECT_EQ(platform::ResolveFileName("ACE.DAT"), "ace.dat");
  platform::ByteFile f = platform::OpenByteFile("ACE.DAT");
  EXPECT_EQ(platform::ReadByteAt(f, 0), 1);
  platform::CloseByteFile(f);
  // Another file renamed into its place is another entry: the folder is read again.
  WriteBytes("fresh", {3});
  std::filesystem::rename("fresh", "ace.dat");
  // The name ace.dat still exists, so checking the name alone would keep it. The new scan sees
  // both files and takes the upper-case one.
  EXPECT_EQ(platform::ResolveFileName("ACE.DAT"), "ACE.DAT");
  // Once the entry is gone, the next match is found.
  std::filesystem::remove("ACE.DAT");
  EXPECT_EQ(platform::ResolveFileName("Ace.Dat"), "ace.dat");
  std::filesystem::remove("ace.dat");
  // A folder that last changed a minute ago, so that its time tells a later change apart.
  const timespec minuteAgo[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
  // This must follow the removals, since each of them sets the folder's modification time to the
  // present. UTIME_OMIT leaves the access time alone.
  ASSERT_EQ(utimensat(AT_FDCWD, ".", minuteAgo, 0), 0);
  EXPECT_EQ(platform::ResolveFileName("Ace.Dat"), "Ace.Dat");
  // A name that matched nothing finds an entry made since under another case.
  WriteBytes("aCE.dAT", {4});
  // Creating the file moved the folder's time on from a minute ago, so the earlier finding of no
  // match no longer holds.
  EXPECT_EQ(platform::ResolveFileName("Ace.Dat"), "aCE.dAT");
  // In another folder the same names are looked up there.
  std::filesystem::create_directory("other");
  std::filesystem::current_path("other");
  EXPECT_EQ(platform::ResolveFileName("Ace.Dat"), "Ace.Dat");
  WriteBytes("ACE.dat", {5});
  // This folder has just been made and its time is not set back, so a miss followed at once by a
  // new file must be handled as well.
  EXPECT_EQ(platform::ResolveFileName("Ace.Dat"), "ACE.dat");
  std::filesystem::current_path("..");
  // Back in the first folder the answer must be its own aCE.dAT, not the ACE.dat found for the
  // same request in the other one.
  EXPECT_EQ(platform::ResolveFileName("Ace.Dat"), "aCE.dAT");
}

TEST_F(FilesTest, AFolderThatRefusesTheNewFileIsReportedUnlessRunAsRoot) {
  if (geteuid() == 0) GTEST_SKIP() << "root may create files anywhere: run as another user";
  std::filesystem::create_directory("locked");
  chmod("locked", 0555);
  std::filesystem::current_path("locked");
  // Mode 0555 lets the folder be entered and listed but refuses new entries, so the missing file
  // can't be created.
  EXPECT_FALSE(platform::FileFactsOf("ACE.DAT").Creatable);
  const std::string report = ReportOf([] { platform::OpenByteFile("ACE.DAT"); });
  // The writable folder must be current again before the next file is made.
  std::filesystem::current_path("..");
  EXPECT_EQ(report.rfind("Path/File access error", 0), 0u) << report;
  WriteBytes("unreadable.dat", {1});
  chmod("unreadable.dat", 0);
  const platform::FileFacts facts = platform::FileFactsOf("unreadable.dat");
  // Looking up a file's type needs no permission on the file itself, so Found and Regular hold
  // even with mode 0.
  EXPECT_TRUE(facts.Found && facts.Regular);
  EXPECT_FALSE(facts.Readable);
}

TEST_F(FilesTest, FactsTellWhetherAFileCanBeReadOrCreated) {
  WriteBytes("data", {1, 2, 3});
  const platform::FileFacts there = platform::FileFactsOf("DATA");
  EXPECT_TRUE(there.Found && there.Regular && there.Readable && there.Writable);
  EXPECT_EQ(there.Size, 3);
  // Creatable speaks of a missing file, so it is false for one that exists even though that file
  // can be written.
  EXPECT_FALSE(there.Creatable);
  const platform::FileFacts missing = platform::FileFactsOf("ACE.DAT");
  EXPECT_FALSE(missing.Found || missing.Readable);
  EXPECT_TRUE(missing.Creatable);
}

TEST_F(FilesTest, EachItemKnowsTheLineItBeginsOnAndWhetherItWasQuoted) {
  // CR LF, a lone LF and a lone CR each end a line; a quoted item may span lines, and the last one
  // is never closed.
  WriteFile("text", "a,b\r\n\"x\r\ny\",c\nd\re\r\n  \r\nEND,\"open\r\nend");
  platform::TextFile file = platform::OpenTextFile("text");
  struct Item {
    std::string text;
    int line;
    bool quoted;
    bool open;
  };
  const Item expected[] = {
      {"a", 1, false, false}, {"b", 1, false, false},   {"x\r\ny", 2, true, false},
      {"c", 3, false, false}, {"d", 4, false, false},   {"e", 5, false, false},
      {"", 6, false, false},  {"END", 7, false, false}, {"open\r\nend", 7, true, true}};
  for (const Item& item : expected) {
    SCOPED_TRACE(item.text);
    EXPECT_EQ(platform::ReadTextItem(file), item.text);
    EXPECT_EQ(file.itemLine, item.line);
    EXPECT_EQ(file.itemQuoted, item.quoted);
    EXPECT_EQ(file.itemOpen, item.open);
  }
  EXPECT_FALSE(platform::TextLeftToRead(file));
  platform::CloseTextFile(file);
}

struct ItemCase {
  const char* name;
  std::string text;
  std::vector<std::string> items;
};

TEST_F(FilesTest, TextItemsFollowTheReaderRules) {
  // The length must stay above kTextItemLimit, or the cases for cut items would cut nothing.
  const std::string longItem(40000, 'x');
  const std::string cutItem(platform::kTextItemLimit, 'x');
  // A CR at the last place of the first 64 KiB block, its LF at the first of the next.
  std::string split;
  std::vector<std::string> splitItems;
  // The repeated lines take 21844 * 3 = 65532 bytes. The "xxx" added next fills offsets 65532 to
  // 65534, which puts its CR at 65535, the last of the block, and its LF at 65536. A reader that
  // forgot the CR would see a second line end and yield an empty item before "z".
  for (int i = 0; i < 21844; ++i) split += "x\r\n";
  split += "xxx\r\nz\r\n";
  splitItems.assign(21844, "x");
  splitItems.insert(splitItems.end(), {"xxx", "z"});
  // Two pairs of cases mark fine borders. An empty line is an item, but blanks at the end of the
  // file with no line end are not. Blanks inside an unquoted item stay, while those around it go.
  const ItemCase cases[] = {
      {"comma and line end", "5,Rank\r\n", {"5", "Rank"}},
      {"two lines", "5\r\nRank\r\n", {"5", "Rank"}},
      {"unix line ends", "5\nRank\n7,x\n", {"5", "Rank", "7", "x"}},
      {"blanks before skipped, trailing blanks cut", "  5 ,  Rank  \r\n", {"5", "Rank"}},
      {"leading tabs removed", "\t\tx,\ty\r\n", {"x", "y"}},
      {"quoted with comma and line end", "\"a, b\r\nc\" ,next\r\n", {"a, b\r\nc", "next"}},
      {"quoted then line end", "\"q\"\r\nz\r\n", {"q", "z"}},
      {"quote never closed runs to the end", "\"open, to\r\nend", {"open, to\r\nend"}},
      {"empty line is an empty item", "\r\n1\r\n", {"", "1"}},
      {"empty item after comma", "3,\r\n", {"3", ""}},
      {"last item without line end", "END", {"END"}},
      {"blanks after the last item", "1,a\r\n   ", {"1", "a"}},
      {"blanks inside kept", "a b  c\r\n", {"a b  c"}},
      {"long item cut, its rest skipped", longItem + ",next\r\n", {cutItem, "next"}},
      {"long quoted item cut", "\"" + longItem + ",\r\n\",next", {cutItem, "next"}},
      {"CR LF split between blocks", split, splitItems},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("items.txt", c.text);
    // Declared outside the body so that the items collected so far are still there after the
    // report has ended it.
    std::vector<std::string> items;
    const std::string report = ReportOf([&items] {
      platform::TextFile file = platform::OpenTextFile("items.txt");
      // Every item, then the report that none is left: no characters were left over.
      for (;;) items.push_back(platform::ReadTextItem(file));
    });
    EXPECT_EQ(report.rfind("Input past end of file in module ", 0), 0u) << report;
    // Comparing through EXPECT_TRUE makes a failure print the number of items instead of their
    // text, which can run to thousands of entries.
    EXPECT_TRUE(items == c.items) << items.size() << " items";
  }
}

// Each file names its own resolved path in the report, whatever file was opened after it.
TEST_F(FilesTest, AReportNamesTheFileThatFailedNotTheOneOpenedLast) {
  WriteFile("items.txt", "only\r\n");
  WriteBytes("data", {1});
  const std::string report = ReportOf([] {
    platform::TextFile text = platform::OpenTextFile("ITEMS.TXT");
    // Opened after the text file on purpose: if the report took its name from the latest open, it
    // would say "data".
    platform::ByteFile bytes = platform::OpenByteFile("data");
    EXPECT_EQ(platform::ReadTextItem(text), "only");
    platform::ReadTextItem(text);
  });
  EXPECT_EQ(report.rfind("Input past end of file in module ", 0), 0u) << report;
  // The report line itself carries no file name, so the name is looked for in the exit notes. It
  // appears as items.txt, the name on disk, not as the ITEMS.TXT that was asked for.
  const std::string notes = platform::ExitNotes("p", "here");
  EXPECT_NE(notes.find("p: items.txt: Input past end of file"), std::string::npos) << notes;
}

TEST_F(FilesTest, BlockReadsStopAtTheEndOfTheFile) {
  WriteBytes("data", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  platform::ByteFile f = platform::OpenByteFile("data");
  std::array<std::uint8_t, 8> buffer{};
  // The span's size sets how much is read: four bytes from offset 2 are 3, 4, 5 and 6, and the
  // other half of the buffer keeps its zeros.
  EXPECT_EQ(platform::ReadBlockAt(f, 2, std::span(buffer).first(4)), 4u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{3, 4, 5, 6, 0, 0, 0, 0}));
  buffer.fill(0xEE);
  // Eight bytes are asked for at offset 6 of a file of ten, so four arrive. The 0xEE filling shows
  // that the rest of the buffer is left untouched, not zeroed.
  EXPECT_EQ(platform::ReadBlockAt(f, 6, buffer), 4u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{7, 8, 9, 10, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(platform::ReadBlockAt(f, 100, buffer), 0u);
  platform::CloseByteFile(f);
}

// How the data file changed between the load and the write, and whether the write may land.
struct WriteCase {
  const char* name;
  void (*change)();
  bool written;
};

TEST_F(FilesTest, AWriteLandsOnlyInTheFileAndContentThatWereLoaded) {
  const WriteCase cases[] = {
      {"unchanged", [] {}, true},
      // Any byte of the record the write is over, not only the one written.
      {"changed in place by another program", [] { testing_support::PutByte("target", 1, 0x77); },
       false},
      {"replaced by rename", [] { std::filesystem::rename("fresh", "target"); }, false},
      {"removed", [] { std::filesystem::remove("target"); }, false},
      {"link turned to another file",
       [] {
         std::filesystem::remove("DATA");
         std::filesystem::create_symlink("fresh", "DATA");
       },
       false},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"target", "fresh", "DATA"}) std::filesystem::remove(name);
    WriteBytes("target", {1, 2, 3});
    WriteBytes("fresh", {4, 5, 6});
    // The data file is reached through a link, as a game folder may link its files.
    std::filesystem::create_symlink("target", "DATA");
    const Seen loaded = Load("data");
    c.change();
    std::map<std::string, Bytes> files;
    for (const char* name : {"target", "fresh"}) {
      if (Exists(name)) files[name] = ReadBytes(name);
    }
    const platform::script::RunOutcome outcome =
        platform::script::RunScripted([&loaded] { WriteOver("data", loaded, 0, 0x42); });
    if (c.written) {
      EXPECT_EQ(outcome.status, 0) << platform::LastReportLine();
      Bytes expected = files["target"];
      expected[0] = 0x42;
      EXPECT_EQ(ReadBytes("target"), expected);
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(platform::LastReportLine().rfind("Path/File access error in module ", 0), 0u)
          << platform::LastReportLine();
      for (const auto& [name, bytes] : files) EXPECT_EQ(ReadBytes(name), bytes) << name;
    }
    EXPECT_EQ(Exists("target"), std::string(c.name) != "removed") << "a file was created";
  }
}

TEST_F(FilesTest, AWriteWithoutALoadedFileIsRefused) {
  WriteBytes("data", {1});
  const std::string report = ReportOf([] { WriteOver("data", Seen{{}, {1}}, 0, 2); });
  EXPECT_EQ(report.rfind("Path/File access error in module ", 0), 0u) << report;
  EXPECT_EQ(ReadBytes("data"), (Bytes{1}));
}

// The file calls, each interrupted by a signal the first time it is made.
enum class Interrupted { kOpen, kPread, kPwrite, kRead, kFstat, kFsync };
// Selects which call fails, while interruptPending says whether that failure is still to come.
Interrupted interrupted;
bool interruptPending = false;

// The flag is cleared before returning, so the repeated call goes through. If it stayed set, a
// caller that retries on EINTR would loop forever.
bool InterruptNow(Interrupted call) {
  if (!interruptPending || call != interrupted) return false;
  interruptPending = false;
  errno = EINTR;
  return true;
}

// An interrupted call does not reach the system at all, so no bytes move and no descriptor is
// created before the retry.
platform::FileCalls InterruptingCalls() {
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.open = [](const char* path, int flags, int mode) {
    return InterruptNow(Interrupted::kOpen) ? -1
                                            : platform::SystemFileCalls().open(path, flags, mode);
  };
  calls.pread = [](int fd, void* buffer, unsigned long count, long offset) -> long {
    return InterruptNow(Interrupted::kPread)
               ? -1
               : platform::SystemFileCalls().pread(fd, buffer, count, offset);
  };
  calls.pwrite = [](int fd, const void* buffer, unsigned long count, long offset) -> long {
    return InterruptNow(Interrupted::kPwrite)
               ? -1
               : platform::SystemFileCalls().pwrite(fd, buffer, count, offset);
  };
  calls.read = [](int fd, void* buffer, unsigned long count) -> long {
    return InterruptNow(Interrupted::kRead) ? -1
                                            : platform::SystemFileCalls().read(fd, buffer, count);
  };
  calls.fstat = [](int fd, struct stat* info) {
    return InterruptNow(Interrupted::kFstat) ? -1 : platform::SystemFileCalls().fstat(fd, info);
  };
  calls.fsync = [](int fd) {
    return InterruptNow(Interrupted::kFsync) ? -1 : platform::SystemFileCalls().fsync(fd);
  };
  return calls;
}

TEST_F(FilesTest, AnInterruptedCallIsMadeAgain) {
  for (Interrupted call : {Interrupted::kOpen, Interrupted::kPread, Interrupted::kPwrite,
                           Interrupted::kRead, Interrupted::kFstat, Interrupted::kFsync}) {
    SCOPED_TRACE(static_cast<int>(call));
    WriteBytes("data", {1, 2, 3});
    WriteFile("text", "7,seven\r\n");
    interrupted = call;
    interruptPending = true;
    testing_support::FakeFileCalls::Set(InterruptingCalls());
    std::vector<std::string> items;
    std::uint8_t byte = 0;
    std::int64_t length = 0;
    const platform::script::RunOutcome outcome = platform::script::RunScripted([&] {
      platform::TextFile text = platform::OpenTextFile("text");
      items = {platform::ReadTextItem(text), platform::ReadTextItem(text)};
      platform::CloseTextFile(text);
      platform::ByteFile f = platform::OpenByteFile("data");
      byte = platform::ReadByteAt(f, 1);
      length = platform::ByteFileLength(f);
      platform::CloseByteFile(f);
      WriteOver("data", Seen{f.identity, {1, 2, 3}}, 0, 9);
    });
    testing_support::FakeFileCalls::Restore();
    EXPECT_FALSE(interruptPending) << "the call was never made";
    EXPECT_EQ(outcome.status, 0) << platform::LastReportLine();
    EXPECT_EQ(items, (std::vector<std::string>{"7", "seven"}));
    EXPECT_EQ(byte, 2);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(ReadBytes("data"), (Bytes{9, 2, 3}));
  }
}

int closes = 0;
// While this is 0 the replaced close succeeds; another value becomes the errno of its failure.
int closeError = 0;

TEST_F(FilesTest, AFileClosesItselfOnceAndAnExplicitCloseReports) {
  WriteBytes("data", {1});
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.close = [](int fd) {
    ++closes;
    // The descriptor is really released even when an error is reported. errno is set afterwards,
    // so the real close can't overwrite it.
    platform::SystemFileCalls().close(fd);
    if (closeError == 0) return 0;
    errno = closeError;
    return -1;
  };
  testing_support::FakeFileCalls::Set(calls);
  closes = 0;
  closeError = 0;
  {
    platform::ByteFile f = platform::OpenByteFile("data");
    // After the move two objects go out of scope but one of them holds the descriptor, so the
    // count must be 1.
    platform::ByteFile moved = std::move(f);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from file is checked to hold no handle
    EXPECT_FALSE(f.handle.IsOpen());
    EXPECT_EQ(platform::ReadByteAt(moved, 0), 1);
  }
  EXPECT_EQ(closes, 1);

  closeError = EIO;
  const std::string report = ReportOf([] {
    platform::ByteFile f = platform::OpenByteFile("data");
    platform::CloseByteFile(f);
  });
  testing_support::FakeFileCalls::Restore();
  // One more than before: the failed explicit close had already given up the handle, so the file's
  // own cleanup did not close it a second time.
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(report.rfind("Device I/O error in module ", 0), 0u) << report;
}

TEST_F(FilesTest, AMissingTextFileIsFileNotFound) {
  // Unlike OpenByteFile, which creates what is missing, OpenTextFile reports it.
  const std::string report = ReportOf([] { platform::OpenTextFile("KVQ_ACE.DAT"); });
  EXPECT_EQ(report.rfind("File not found in module ", 0), 0u) << report;
}

// A text file of exactly the limit opens; one that grows past it while it is read (here a read
// that never ends) is refused once the limit is passed.
TEST_F(FilesTest, ATextFileIsReadUpToTheLimitAndNoFurther) {
  WriteFile("KVQ_ACE.DAT", "1,a\r\nEND\r\n");
  std::filesystem::resize_file("KVQ_ACE.DAT", platform::kTextFileLimit);
  const platform::script::RunOutcome atLimit = platform::script::RunScripted([] {
    platform::TextFile file = platform::OpenTextFile("KVQ_ACE.DAT");
    EXPECT_EQ(platform::ReadTextItem(file), "1");
    platform::CloseTextFile(file);
  });
  EXPECT_EQ(atLimit.status, 0) << platform::LastReportLine();

  WriteFile("KVQ_ACE.DAT", "1,a\r\nEND\r\n");
  static long given = 0;
  given = 0;
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.read = [](int, void* buffer, unsigned long count) -> long {
    std::memset(buffer, 'x', count);
    given += static_cast<long>(count);
    return static_cast<long>(count);
  };
  FakeFileCalls::Set(calls);
  const std::string report = ReportOf([] {
    platform::TextFile file = platform::OpenTextFile("KVQ_ACE.DAT");
    platform::ReadTextItem(file);
  });
  FakeFileCalls::Restore();
  EXPECT_EQ(report.rfind("Path/File access error in module ", 0), 0u) << report;
  EXPECT_GT(given, platform::kTextFileLimit);
  EXPECT_LE(given, platform::kTextFileLimit + 65536);
  EXPECT_NE(platform::ExitNotes("p", "here")
                .find("KVQ_ACE.DAT: Path/File access error (it grew to more than 67108864 bytes "
                      "while it was read; a description file may hold at most 64 MiB"),
            std::string::npos);
}

}  // namespace
