#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "platform/console.h"
#include "platform/program.h"
#include "test_support.h"

namespace {

using testing_support::ScreenText;

// Captures what the report prints on standard output before the text mode is selected.
std::string CaptureStdout(const std::function<void()>& body, platform::RunOutcome* outcome) {
  std::fflush(stdout);
  char path[] = "/tmp/kvq-stdout-XXXXXX";
  const int fd = mkstemp(path);
  const int saved = dup(1);
  dup2(fd, 1);
  *outcome = platform::RunScripted(body);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  char buffer[512];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  unlink(path);
  return text;
}

TEST(ReportTest, BeforeTheTextModeTheReportIsPlainLines) {
  platform::ScriptReset();
  platform::SetModuleName("KVQ-ACE");
  platform::RunOutcome outcome;
  const std::string out =
      CaptureStdout([] { platform::Fail("File not found", 0x0F10, 0x0060); }, &outcome);
  EXPECT_EQ(out, "\nFile not found in module KVQ-ACE  at address 0F10:0060\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_TRUE(std::regex_match(platform::LastReportLine(),
                               std::regex("File not found in module KVQ-ACE  at address "
                                          "[0-9A-F]{4}:[0-9A-F]{4}")));
}

TEST(ReportTest, OnTheScreenItFollowsTheCursorAndWaitsForAKeyAtAConsole) {
  platform::ScriptReset();
  platform::SetModuleName("TZROSTER");
  platform::ScriptSetInteractive(true);
  platform::ScriptKey('x');
  const platform::RunOutcome outcome = platform::RunScripted([] {
    platform::SelectTextMode();
    platform::SetCursor(22, 1);
    platform::WriteText("Offset");
    platform::Fail("Path/File access error", 0x0F10, 0x0030);
  });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(platform::ScriptPressesLeft(), 0);  // the key was awaited
  // Line end, report line, line end, blank line, prompt, line end: the last two line ends on
  // row 24 scroll the text area twice.
  EXPECT_EQ(ScreenText(20, 1, 6), "Offset");
  const std::string line = "Path/File access error in module TZROSTER at address 0F10:0030";
  EXPECT_EQ(ScreenText(21), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(ScreenText(22), std::string(80, ' '));
  EXPECT_EQ(ScreenText(23, 1, 32), "Hit any key to return to system ");
}

TEST(ReportTest, WithoutAConsoleNoKeyIsAwaited) {
  platform::ScriptReset();
  platform::ScriptKey('x');
  const platform::RunOutcome outcome = platform::RunScripted([] {
    platform::SelectTextMode();
    platform::Fail("Disk full", 1, 2);
  });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(platform::ScriptPressesLeft(), 1);
}

}  // namespace
