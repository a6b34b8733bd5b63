// ScriptReset, which every test starts from: each platform module is back to the state a program
// starts in, and what a program or a harness chose once stays.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/devices/console.h"
#include "platform/devices/lines_below.h"
#include "platform/devices/speaker.h"
#include "platform/files/byte_files.h"
#include "platform/files/file_facts.h"
#include "platform/files/file_seam.h"
#include "platform/run/report.h"
#include "platform/script/script.h"
#include "test_support.h"

namespace {

using namespace testing_support;

class ScriptResetTest : public TempDirTest {};

TEST_F(ScriptResetTest, EveryModuleStartsAfreshWhileTheChoicesMadeOnceStay) {
  WriteBytes("DATA", {1});
  platform::SetModuleName("RESETME");
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.writable = [](const char*) {
    errno = EACCES;
    return -1;
  };
  FakeFileCalls::Set(calls);
  const platform::script::RunOutcome outcome = platform::script::RunScripted([] {
    platform::SelectTextMode();
    platform::WriteText("left over");
    platform::PlayTone(440, 9);
    platform::PlayTone(440, 9);
    platform::Bell();
    platform::NoteCreatedFile("MADE.DAT");
    platform::NoteAtExit("a note\n");
    EXPECT_EQ(platform::KeptFileFactsOf("DATA").Size, 1);
    platform::SetReadOnlyData(true);
    platform::Fail("Disk full", 1, 2);
  });
  ASSERT_EQ(outcome.status, 1);
  platform::SetLinesBelowScreen("below", "too");  // the report empties them
  // Within the second the kept facts would still show one byte.
  WriteBytes("DATA", {1, 2});

  platform::script::ScriptReset();

  EXPECT_FALSE(platform::Console().textMode);
  EXPECT_EQ(ScreenText(1), std::string(80, ' '));
  EXPECT_EQ(platform::LineBelowScreen(0), "");
  EXPECT_EQ(platform::LineBelowScreen(1), "");
  EXPECT_TRUE(platform::TonesPlayed().empty());
  EXPECT_EQ(platform::BellsRung(), 0);
  EXPECT_EQ(platform::LastReportLine(), "");
  EXPECT_FALSE(platform::CreatedAnyFile());
  EXPECT_EQ(platform::ExitNotes("kvq-ace", "/here"), "");
  EXPECT_FALSE(platform::ReadOnlyData());
  EXPECT_EQ(platform::KeptFileFactsOf("DATA").Size, 2);
  platform::PlayTone(440, 9);  // no tone queued: it starts at once
  ASSERT_EQ(platform::TonesPlayed().size(), 1u);
  EXPECT_EQ(platform::TonesPlayed().front().start, 0);

  // The file calls and the module name stay.
  EXPECT_FALSE(platform::FileFactsOf("DATA").Writable);
  platform::script::RunScripted([] { platform::Fail("Disk full", 1, 2); });
  EXPECT_EQ(platform::LastReportLine(), "Disk full in module RESETME  at address 0001:0002");
  platform::SetModuleName("");
}

}  // namespace
