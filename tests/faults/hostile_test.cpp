// Files that are not regular files, links that lead elsewhere or change under the editor, names
// that never end and very large description files, each given to the real start-ups.
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "ace/start.h"
#include "faults_fixture.h"
#include "platform/files/file_seam.h"
#include "platform/run/report.h"
#include "roster/start.h"
#include "tests/ace/ace_fixture.h"

namespace {

namespace fs = std::filesystem;
using faults::Bytes;
using testing_support::Keys;
using testing_support::ReadBytes;
using testing_support::ScreenText;
using testing_support::WriteBytes;
using testing_support::WriteFile;

// What the file calls saw during one run: reads of the files opened under a watched name, and
// every positioned read.
struct Watch {
  std::string name;                  // a file name as the editor opens it; empty: none
  std::set<int> watchedFds;          // descriptors opened under that name
  int watchedReads = 0;              // read and pread calls on them
  int preads = 0;                    // positioned reads on any file
  long highestEnd = 0;               // the furthest byte a positioned read asked for
  std::map<std::string, int> opens;  // opens per path
};
Watch watch;

platform::FileCalls WatchingCalls() {
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.open = [](const char* path, int flags, int mode) {
    const int fd = platform::SystemFileCalls().open(path, flags, mode);
    ++watch.opens[path];
    if (fd >= 0) {
      if (strcasecmp(path, watch.name.c_str()) == 0) {
        watch.watchedFds.insert(fd);
      } else {
        watch.watchedFds.erase(fd);
      }
    }
    return fd;
  };
  calls.read = [](int fd, void* buffer, unsigned long count) -> long {
    if (watch.watchedFds.count(fd) != 0) ++watch.watchedReads;
    return platform::SystemFileCalls().read(fd, buffer, count);
  };
  calls.pread = [](int fd, void* buffer, unsigned long count, long offset) -> long {
    if (watch.watchedFds.count(fd) != 0) ++watch.watchedReads;
    ++watch.preads;
    watch.highestEnd = std::max(watch.highestEnd, offset + static_cast<long>(count));
    return platform::SystemFileCalls().pread(fd, buffer, count, offset);
  };
  return calls;
}

// Everything in the folder, links not followed: kinds, link targets and file contents.
std::map<std::string, std::string> FolderNow() {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(".")) {
    const fs::file_status status = e.symlink_status();
    std::string what = std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::symlink) what += " -> " + fs::read_symlink(e).string();
    if (status.type() == fs::file_type::regular) {
      const Bytes bytes = ReadBytes(e.path().string());
      what += " " + std::string(bytes.begin(), bytes.end());
    }
    entries[e.path().string()] = what;
  }
  return entries;
}

void MakeSocket(const char* name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// A game folder: both description files, an ACE.DAT and a ROSTER.DAT of synthetic bytes, and a
// folder "outside" beside it.
void MakeGameFolder() {
  faults::WriteAceDescriptions();
  WriteFile("KVQ_ROS.DAT", "1,Name\r\nEND\r\n");
  fs::create_directory("outside");
  WriteBytes("ACE.DAT", faults::AceBytes());
  Bytes roster(4 + 2 * 124);
  roster[2] = 2;
  for (std::size_t i = 4; i < roster.size(); ++i)
    roster[i] = static_cast<std::uint8_t>(i % 90 + 33);
  WriteBytes("ROSTER.DAT", roster);
}

// Puts a hostile entry in the place of name.
void Replace(const char* name, void (*make)(const char*)) {
  fs::remove(name);
  make(name);
}
void Fifo(const char* name) {
  ASSERT_EQ(mkfifo(name, 0644), 0);
}
void Directory(const char* name) {
  fs::create_directory(name);
}
void LinkToDevZero(const char* name) {
  fs::create_symlink("/dev/zero", name);
}
void LinkToDevFull(const char* name) {
  fs::create_symlink("/dev/full", name);
}
void DanglingLink(const char* name) {
  fs::create_symlink(std::string("outside/") + name, name);
}

// An ACE.DAT whose every pilot points at 2326: there count bytes of "A", then tail.
void LongName(std::size_t count, const std::string& tail) {
  Bytes bytes = ace_test::StandardAceFile();
  ace_test::PointAllAt(bytes, 0);
  bytes.resize(2326);
  bytes.resize(2326 + count, 'A');
  ace_test::Put(bytes, bytes.size(), tail);
  WriteBytes("ACE.DAT", bytes);
}

// The keys of the runs: load the first entry, and from there one edit or Alt-Q.
void PickFirst() {
  Keys("\r");
}
// Rows 1 and 21 as they stood after the load, before Alt-Q cleared them.
std::string shownRow1;
std::string shownRow21;
void PickFirstAndQuit() {
  Keys("\r");
  platform::script::ScriptAction([] {
    shownRow1 = ScreenText(1);
    shownRow21 = ScreenText(21);
  });
  Keys("{AltQ}");
}
void NoKeys() {}

// Loads through a link, edits offset 1 through it, then the link is turned to an unrelated file
// and an edit of offset 2 follows.
void EditThenSwapLink(const char* link, const char* target, const char* unrelated) {
  fs::remove(link);
  fs::create_symlink(target, link);
  Keys("\r\r41\r");
  Keys("\x1b");
  platform::script::ScriptAction([link, unrelated] {
    fs::remove(link);
    fs::create_symlink(unrelated, link);
  });
  Keys("\r43\r");
}

struct HostileCase {
  const char* name;
  void (*start)();
  void (*make)();       // changes the game folder
  void (*keys)();       // the script of the run
  const char* report;   // the report's message, or nullptr when the run ends by Alt-Q
  bool unchanged;       // nothing in the folder may be created or changed
  const char* notRead;  // a file name that must not be read at all, or nullptr
  void (*check)();      // what else the outcome must show, or nullptr
};

const Bytes kUnrelated = {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

constexpr std::size_t kScanLimit = 32767;

const HostileCase kCases[] = {
    {"FIFO as ACE.DAT", ace::Start, [] { Replace("ACE.DAT", Fifo); }, PickFirst,
     "Path/File access error", true, "ACE.DAT", nullptr},
    {"socket as ACE.DAT", ace::Start,
     [] { Replace("ACE.DAT", [](const char* n) { MakeSocket(n); }); }, PickFirst,
     "Path/File access error", true, "ACE.DAT", nullptr},
    {"directory as ACE.DAT", ace::Start, [] { Replace("ACE.DAT", Directory); }, PickFirst,
     "Path/File access error", true, "ACE.DAT", nullptr},
    {"ACE.DAT -> /dev/zero", ace::Start, [] { Replace("ACE.DAT", LinkToDevZero); }, PickFirst,
     "Path/File access error", true, "ACE.DAT",
     [] { EXPECT_EQ(testing_support::GridCell(1), "  ") << "the grid showed the device"; }},
    {"ACE.DAT -> /dev/full", ace::Start, [] { Replace("ACE.DAT", LinkToDevFull); }, PickFirst,
     "Path/File access error", true, "ACE.DAT", nullptr},
    {"dangling ACE.DAT link", ace::Start, [] { Replace("ACE.DAT", DanglingLink); }, PickFirst,
     "Path/File access error", true, nullptr, nullptr},
    {"KVQ_ACE.DAT -> /dev/zero", ace::Start, [] { Replace("KVQ_ACE.DAT", LinkToDevZero); }, NoKeys,
     "Path/File access error", true, "KVQ_ACE.DAT", nullptr},
    {"FIFO as KVQ_ACE.DAT", ace::Start, [] { Replace("KVQ_ACE.DAT", Fifo); }, NoKeys,
     "Path/File access error", true, "KVQ_ACE.DAT", nullptr},
    {"directory as KVQ_ACE.DAT", ace::Start, [] { Replace("KVQ_ACE.DAT", Directory); }, NoKeys,
     "Path/File access error", true, "KVQ_ACE.DAT", nullptr},
    {"FIFO as ROSTER.DAT", roster::Start, [] { Replace("ROSTER.DAT", Fifo); }, NoKeys,
     "Path/File access error", true, "ROSTER.DAT", nullptr},
    {"socket as ROSTER.DAT", roster::Start,
     [] { Replace("ROSTER.DAT", [](const char* n) { MakeSocket(n); }); }, NoKeys,
     "Path/File access error", true, "ROSTER.DAT", nullptr},
    {"dangling ROSTER.DAT link", roster::Start, [] { Replace("ROSTER.DAT", DanglingLink); }, NoKeys,
     "Path/File access error", true, nullptr, nullptr},
    {"KVQ_ROS.DAT -> /dev/zero", roster::Start, [] { Replace("KVQ_ROS.DAT", LinkToDevZero); },
     NoKeys, "Path/File access error", true, "KVQ_ROS.DAT", nullptr},
    {"ACE.DAT link turned to an unrelated file after the load", ace::Start,
     [] {
       fs::rename("ACE.DAT", "outside/game.dat");
       WriteBytes("outside/unrelated.dat", kUnrelated);
     },
     [] { EditThenSwapLink("ACE.DAT", "outside/game.dat", "outside/unrelated.dat"); },
     "Path/File access error", false, nullptr,
     [] {
       // The edit before the swap reached the linked file; the one after it reached nothing.
       Bytes expected = faults::AceBytes();
       expected[faults::kRow1Base + 1] = 0x41;
       EXPECT_EQ(ReadBytes("outside/game.dat"), expected);
       EXPECT_EQ(ReadBytes("outside/unrelated.dat"), kUnrelated);
       EXPECT_FALSE(fs::exists("ACE.NEW"));
       EXPECT_EQ(ScreenText(22), std::string(80, ' ')) << "a change message for a refused write";
     }},
    {"ROSTER.DAT link turned to an unrelated file after the load", roster::Start,
     [] {
       fs::rename("ROSTER.DAT", "outside/roster.bin");
       WriteBytes("outside/unrelated.dat", kUnrelated);
     },
     [] { EditThenSwapLink("ROSTER.DAT", "outside/roster.bin", "outside/unrelated.dat"); },
     "Path/File access error", false, nullptr,
     [] {
       const Bytes now = ReadBytes("outside/roster.bin");
       ASSERT_GE(now.size(), 6u);
       EXPECT_EQ(now[4], 0x41);  // offset 0 of entry 1, written as "roster.DAT" through the link
       EXPECT_EQ(now[5], 5 % 90 + 33);
       EXPECT_EQ(ReadBytes("outside/unrelated.dat"), kUnrelated);
       EXPECT_EQ(ScreenText(22), std::string(80, ' ')) << "a change message for a refused write";
     }},
    {"a 2 MB name without a zero byte", ace::Start, [] { LongName(2 << 20, ""); }, PickFirstAndQuit,
     nullptr, false, nullptr,
     [] {
       EXPECT_EQ(shownRow1.substr(1, 54), std::string(54, 'A'));
       EXPECT_EQ(shownRow1.substr(56), std::string(24, ' ')) << "the second name is not empty";
       // 93 record bytes, then the name in blocks, never past the scan limit.
       EXPECT_LT(watch.preads, 93 + 20);
       EXPECT_LE(watch.highestEnd, 2326 + static_cast<long>(kScanLimit));
     }},
    {"a zero byte just past the scan limit", ace::Start,
     [] { LongName(kScanLimit, std::string(1, '\0') + "Second"); }, PickFirstAndQuit, nullptr,
     false, nullptr, [] { EXPECT_EQ(shownRow1.substr(56), std::string(24, ' ')); }},
    {"a zero byte at the last place the scan reaches", ace::Start,
     [] { LongName(kScanLimit - 1, std::string(1, '\0') + "Second"); }, PickFirstAndQuit, nullptr,
     false, nullptr,
     [] {
       EXPECT_EQ(shownRow1.substr(1, 54), std::string(54, 'A'));
       EXPECT_EQ(shownRow1.substr(56), std::string(1, 0) + "Second" + std::string(17, ' '));
     }},
    {"a large description file", ace::Start,
     [] {
       // 16 MB of pairs; offset 1's text is a single item of 1 MB.
       std::string text;
       const std::string pair = "5,A text for offset five\r\n";
       text.reserve(16 << 20);
       while (text.size() < (16u << 20)) text += pair;
       text += "1," + std::string(1 << 20, 'y') + "\r\nEND\r\n";
       WriteFile("KVQ_ACE.DAT", text);
     },
     PickFirstAndQuit, nullptr, false, nullptr,
     [] {
       // After the load the cursor is on offset 1, whose text was cut to the 65 that are kept.
       EXPECT_EQ(shownRow21.substr(0, 79), "Offset: 001 - " + std::string(65, 'y'));
     }},
};

class HostileTest : public testing_support::TempDirTest {
 protected:
};

TEST_F(HostileTest, EachFileGivesItsOutcome) {
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::current_path(dir_);
    for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    platform::script::ScriptReset();
    MakeGameFolder();
    c.make();
    c.keys();
    const std::map<std::string, std::string> before = FolderNow();
    watch = Watch{};
    shownRow1.clear();
    shownRow21.clear();
    watch.name = c.notRead ? c.notRead : "";
    testing_support::FakeFileCalls::Set(WatchingCalls());
    // Hang guard: an open or a read that blocks ends the test process with SIGALRM.
    alarm(20);
    const platform::script::RunOutcome outcome = platform::script::RunScripted(c.start);
    alarm(0);
    testing_support::FakeFileCalls::Restore();

    EXPECT_FALSE(outcome.exhausted) << "the program waited for a key";
    if (c.report) {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(platform::LastReportLine().rfind(std::string(c.report) + " in module ", 0), 0u)
          << platform::LastReportLine();
    } else {
      EXPECT_EQ(outcome.status, 0) << platform::LastReportLine();
    }
    if (c.unchanged) {
      EXPECT_EQ(FolderNow(), before);
    }
    if (c.notRead) {
      EXPECT_EQ(watch.watchedReads, 0) << c.notRead << " was read";
      // Not even opened: opening a device or a FIFO can act on it.
      for (const auto& [path, count] : watch.opens) {
        EXPECT_NE(strcasecmp(path.c_str(), c.notRead), 0) << path << " was opened";
      }
    }
    if (c.check) c.check();
  }
}

}  // namespace
