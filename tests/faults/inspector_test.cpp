// The inspector's facts about the data file hold where this user cannot write or create it, and a
// report leaves no facts of before it below the screen.
#include <sys/stat.h>
#include <unistd.h>

#include "ace/start.h"
#include "faults_fixture.h"
#include "platform/devices/lines_below.h"
#include "platform/run/report.h"

namespace {

using testing_support::Keys;

class ReadOnlyInspectorTest : public faults::MountedTest {
 protected:
  // A folder this user cannot write: a read-only file system for root, who writes whatever the
  // mode bits say, a folder without write permission for anyone else. data is written first
  // when given.
  bool LockFolder(const testing_support::Bytes* data) {
    faults::WriteAceDescriptions();
    if (geteuid() != 0) {
      if (data) testing_support::WriteBytes("ACE.DAT", *data);
      if (data) return chmod("ACE.DAT", 0444) == 0;
      return chmod(".", 0555) == 0;
    }
    return true;
  }
  void TearDown() override {
    chmod(".", 0755);
    faults::MountedTest::TearDown();
  }
};

TEST_F(ReadOnlyInspectorTest, APickerAndALoadShowReadOnly) {
  const bool root = geteuid() == 0;
  if (root && !MountTmpfs(1024)) GTEST_SKIP() << "no tmpfs can be mounted here";
  const testing_support::Bytes data = faults::AceBytes();  // 2726 bytes
  if (root) {
    faults::WriteAceDescriptions();
    testing_support::WriteBytes("ACE.DAT", data);
    if (!RemountReadOnly()) GTEST_SKIP() << "the tmpfs cannot be made read-only";
  } else {
    ASSERT_TRUE(LockFolder(&data));
  }

  platform::script::ScriptSetRowsBelow(2);
  std::string picking;
  platform::script::ScriptAction([&] { picking = platform::LineBelowScreen(0); });
  Keys("\r");
  std::string loaded[2];
  platform::script::ScriptAction(
      [&] { loaded[0] = platform::LineBelowScreen(0), loaded[1] = platform::LineBelowScreen(1); });
  ASSERT_TRUE(platform::script::RunScripted(ace::Start).exhausted);

  EXPECT_EQ(picking, "ACE.DAT  2726 bytes = 0x0AA6  read-only");
  EXPECT_EQ(loaded[0], picking + "  at 0x0517 1303 = 0x0516 + offset 001");
  EXPECT_EQ(loaded[1].substr(0, 31), "u8 164  s8  -92  bin 10100100  ");  // 1303 * 7 + 3
}

TEST_F(ReadOnlyInspectorTest, AMissingFileThatCannotBeCreatedSaysSoAndTheReportEmptiesTheLines) {
  const bool root = geteuid() == 0;
  if (root && !MountTmpfs(1024)) GTEST_SKIP() << "no tmpfs can be mounted here";
  if (root) {
    faults::WriteAceDescriptions();
    if (!RemountReadOnly()) GTEST_SKIP() << "the tmpfs cannot be made read-only";
  } else {
    ASSERT_TRUE(LockFolder(nullptr));
  }

  platform::script::ScriptSetInteractive(true);  // the report waits for a key
  platform::script::ScriptSetRowsBelow(2);
  std::string picking[2];
  platform::script::ScriptAction([&] {
    picking[0] = platform::LineBelowScreen(0), picking[1] = platform::LineBelowScreen(1);
  });
  Keys("\r");  // the load must create ACE.DAT: refused, with the report
  std::string reporting[2] = {"not seen", "not seen"};
  platform::script::ScriptAction([&] {
    reporting[0] = platform::LineBelowScreen(0), reporting[1] = platform::LineBelowScreen(1);
  });
  platform::script::RunScripted(ace::Start);

  EXPECT_EQ(picking[0], "ACE.DAT  not found, and it cannot be created here");
  EXPECT_EQ(picking[1].substr(0, 8), "record 1");
  EXPECT_NE(platform::LastReportLine(), "");
  EXPECT_EQ(reporting[0], "");
  EXPECT_EQ(reporting[1], "");
}

}  // namespace
