// The inspector names a data file that this user cannot write, before the first edit.
#include <sys/stat.h>
#include <unistd.h>

#include "ace/start.h"
#include "faults_fixture.h"
#include "platform/below.h"

namespace {

class ReadOnlyInspectorTest : public faults::MountedTest {};

TEST_F(ReadOnlyInspectorTest, APickerAndALoadShowReadOnly) {
  // Root writes whatever the mode bits say: only a read-only file system refuses it.
  const bool root = geteuid() == 0;
  if (root && !MountTmpfs(1024)) GTEST_SKIP() << "no tmpfs can be mounted here";
  faults::WriteAceDescriptions();
  testing_support::WriteBytes("ACE.DAT", faults::AceBytes());  // 2726 bytes
  if (root && !RemountReadOnly()) GTEST_SKIP() << "the tmpfs cannot be made read-only";
  if (!root) {
    ASSERT_EQ(chmod("ACE.DAT", 0444), 0);
  }

  platform::ScriptSetRowsBelow(2);
  std::string picking;
  platform::ScriptAction([&] { picking = platform::BelowLine(0); });
  platform::ScriptKey('\r');
  std::string loaded[2];
  platform::ScriptAction(
      [&] { loaded[0] = platform::BelowLine(0), loaded[1] = platform::BelowLine(1); });
  ASSERT_TRUE(platform::RunScripted(ace::Start).exhausted);

  EXPECT_EQ(picking, "ACE.DAT  2726 bytes = 0x0AA6  read-only");
  EXPECT_EQ(loaded[0], picking);
  EXPECT_EQ(loaded[1].substr(0, 24), "0x0517 1303 = 0x0516+001");
}

}  // namespace
