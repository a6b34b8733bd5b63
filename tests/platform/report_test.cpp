/*
 * Drives the program's failure report, its pause, Alt-Q and the critical section against a
 * scripted console, then checks exit status, screen rows and unspent key presses. A test queues
 * its keys and actions first, and RunScripted then consumes them while the body runs. Two probes
 * look inside a run: CaptureStdout diverts descriptor 1 for reports made before the text mode, and
 * UseWatchingClock replaces the speaker clock so that each wait records the shown screen in
 * shownAtSleep. Those globals and the console script outlive a single test, so they are reset
 * before use.
 */
#include "platform/run/report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/devices/console.h"
#include "platform/devices/speaker.h"
#include "platform/run/ending_signals.h"
#include "platform/run/program.h"
#include "test_support.h"

namespace {

using testing_support::Keys;
using testing_support::ScreenText;

// Captures what the report prints on standard output before the text mode is selected.
std::string CaptureStdout(const std::function<void()>& body,
                          platform::script::RunOutcome* outcome) {
  // Text already buffered must leave for the real output now, or it would land in the temporary
  // file and be taken for the report.
  std::fflush(stdout);
  // mkstemp writes the chosen name over the X's, so this has to be a writable array; unlink later
  // needs the same name.
  char path[] = "/tmp/kvq-stdout-XXXXXX";
  const int fd = mkstemp(path);
  const int saved = dup(1);
  dup2(fd, 1);
  *outcome = platform::script::RunScripted(body);
  // Descriptor 1 still points at the file here. Flushing after the restore would send the report
  // to the real output and leave the capture empty.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  char buffer[512];
  // After dup2 both descriptors share one file offset, which the writes left at the end; without
  // the seek the first read would return 0.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  unlink(path);
  return text;
}

TEST(ReportTest, BeforeTheTextModeTheReportIsPlainLines) {
  platform::script::ScriptReset();
  platform::SetModuleName("KVQ-ACE");
  platform::script::RunOutcome outcome;
  const std::string out =
      CaptureStdout([] { platform::Fail("File not found", 0x0F10, 0x0060); }, &outcome);
  // The module name fills eight columns: KVQ-ACE has seven letters, hence two blanks before "at",
  // while TZROSTER has eight and gets one.
  EXPECT_EQ(out, "\nFile not found in module KVQ-ACE  at address 0F10:0060\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(outcome.exhausted);
  // regex_match must cover the whole string, so this also proves that the kept line carries
  // neither of the line ends printed around it.
  EXPECT_TRUE(std::regex_match(platform::LastReportLine(),
                               std::regex("File not found in module KVQ-ACE  at address "
                                          "[0-9A-F]{4}:[0-9A-F]{4}")));
}

TEST(ReportTest, OnTheScreenItFollowsTheCursorClearsItsRowsAndWaitsForAKeyAtAConsole) {
  platform::script::ScriptReset();
  platform::SetModuleName("TZROSTER");
  platform::script::ScriptSetInteractive(true);
  Keys("x");
  const platform::script::RunOutcome outcome = platform::script::RunScripted([] {
    platform::SelectTextMode();
    for (int row = 20; row <= 24; ++row) {
      platform::SetCursor(row, 1);
      platform::WriteText(std::string(80, 'o'));  // older text on every row the report uses
    }
    platform::SetCursor(22, 1);
    platform::WriteText("Offset");
    platform::Fail("Path/File access error", 0x0F10, 0x0030);
  });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(outcome.exhausted);
  EXPECT_EQ(platform::script::ScriptPressesLeft(), 0);  // the key was awaited
  // Line end, report line, line end, blank line, prompt, line end: the last two line ends on
  // row 24 scroll the text area twice. The row the cursor was on keeps what is right of it.
  EXPECT_EQ(ScreenText(20), "Offset" + std::string(74, 'o'));
  // Written on row 23, the line ends on row 21 after the two scrolls. It is 62 characters long, so
  // 18 blanks must have replaced the old o's.
  const std::string line = "Path/File access error in module TZROSTER at address 0F10:0030";
  EXPECT_EQ(ScreenText(21), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(ScreenText(22), std::string(80, ' '));
  const std::string prompt = "Hit any key to return to system";
  EXPECT_EQ(ScreenText(23), prompt + std::string(80 - prompt.size(), ' '));
}

// What the console showed (as presented) when the speaker clock was last asked to wait.
std::string shownAtSleep;
// Time as the speaker sees it. It advances only when a wait is requested, so no test really
// sleeps.
double fakeNow = 0;

// Flattens the presented cells, not the ones still being drawn. Every row, the last included, ends
// in a line feed, so 25 rows give 25 separators to split on.
std::string ShownText() {
  std::string text;
  for (const auto& row : platform::script::ScriptShown().cells) {
    for (const platform::Cell& cell : row) text += static_cast<char>(cell.code);
    text += '\n';
  }
  return text;
}

// Install it before the code under test runs; it also forgets the snapshot of an earlier test,
// which could otherwise satisfy a search.
void UseWatchingClock() {
  shownAtSleep.clear();
  fakeNow = 0;
  platform::SetSpeakerClock({[] { return fakeNow; },
                             [](double until) {
                               // Each wait overwrites the snapshot, so the last one counts.
                               shownAtSleep = ShownText();
                               // A deadline already past must not turn the clock back.
                               fakeNow = std::max(fakeNow, until);
                             }});
}

TEST(ReportTest, TheReportIsShownBeforeItsPause) {
  platform::script::ScriptReset();
  platform::SetModuleName("KVQ-ACE");
  platform::script::ScriptSetInteractive(true);
  Keys("x");
  UseWatchingClock();
  platform::script::RunScripted([] {
    platform::SelectTextMode();
    platform::Fail("Disk full", 0x0F10, 0x0030);
  });
  // With no wait at all the snapshot would stay empty and find would fail, so this checks both
  // that the pause happens and that the text was presented first.
  EXPECT_NE(shownAtSleep.find("Disk full in module KVQ-ACE  at address 0F10:0030"),
            std::string::npos);
  EXPECT_NE(shownAtSleep.find("Hit any key to return to system"), std::string::npos);
}

// Row 25 does not scroll: a report begun there (the footer was the last thing drawn) starts as
// from row 24, so that its line, the blank line and the prompt each keep a row of their own.
TEST(ReportTest, FromRow25TheReportIsWrittenInTheTextArea) {
  platform::script::ScriptReset();
  platform::SetModuleName("TZROSTER");
  platform::script::ScriptSetInteractive(true);
  Keys("x");
  UseWatchingClock();
  const platform::script::RunOutcome outcome = platform::script::RunScripted([] {
    platform::SelectTextMode();
    platform::SetCursor(24, 1);
    platform::WriteText("row 24");
    platform::SetCursor(25, 3);
    platform::WriteText(std::string(76, 'f'));  // the footer, cursor left in column 79
    platform::Fail("Path/File access error", 0x0F10, 0x0040);
  });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(platform::script::ScriptPressesLeft(), 0);
  // What the pause shows, row by row.
  std::vector<std::string> rows;
  // Splits at the line feeds ShownText adds. Indexes start at 0, so rows[20] is screen row 21.
  for (std::size_t start = 0, end; (end = shownAtSleep.find('\n', start)) != std::string::npos;
       start = end + 1) {
    rows.push_back(shownAtSleep.substr(start, end - start));
  }
  // Has to stop the test on a mismatch, since the checks below index up to rows[24].
  ASSERT_EQ(rows.size(), 25u);
  const std::string line = "Path/File access error in module TZROSTER at address 0F10:0040";
  const std::string prompt = "Hit any key to return to system";
  // Three line ends on row 24 come before the prompt, so "row 24" has moved up to row 21. The
  // snapshot precedes the closing line end, so the prompt is still on row 24.
  EXPECT_EQ(rows[20], "row 24" + std::string(74, ' '));
  EXPECT_EQ(rows[21], line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(rows[22], std::string(80, ' '));
  EXPECT_EQ(rows[23], prompt + std::string(80 - prompt.size(), ' '));
  // The footer lies outside the scrolled area: two blanks, 76 letters from column 3 to 78, two
  // blanks.
  EXPECT_EQ(rows[24], "  " + std::string(76, 'f') + "  ");
}

TEST(ReportTest, WhatTheConsoleHoldsIsShownBeforeTheWaitForATone) {
  platform::script::ScriptReset();
  UseWatchingClock();
  platform::SelectTextMode();
  platform::PlayTone(40, 1);
  platform::WriteText("before the second tone");
  // Nothing between WriteText and this call presents the screen, so the wait itself has to bring
  // the text up.
  platform::PlayTone(70, 1);  // waits for the first tone
  EXPECT_NE(shownAtSleep.find("before the second tone"), std::string::npos);
}

TEST(ReportTest, WithoutAConsoleNoKeyIsAwaited) {
  platform::script::ScriptReset();
  // The console is not made interactive, so this press must stay queued; a report that waited for
  // it would leave 0 presses instead of 1.
  Keys("x");
  const platform::script::RunOutcome outcome = platform::script::RunScripted([] {
    platform::SelectTextMode();
    platform::Fail("Disk full", 1, 2);
  });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(platform::script::ScriptPressesLeft(), 1);
}

TEST(ReportTest, AltQFromTheHostClearsTheTextAndEndsWithZeroButKeepsTheReportsStatus) {
  platform::script::ScriptReset();
  platform::script::RunOutcome outcome = platform::script::RunScripted([] {
    platform::SelectTextMode();
    platform::WriteText("shown");
    platform::QuitWithAltQ();
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(ScreenText(1), std::string(80, ' '));

  platform::script::ScriptReset();
  platform::script::ScriptSetInteractive(true);
  // Runs when the script is asked for its next input, which is while Fail waits at its prompt. The
  // status already set by the report, 1, must win over the 0 of a plain Alt-Q.
  platform::script::ScriptAction(
      [] { platform::QuitWithAltQ(); });  // Alt-Q at the report's key prompt
  outcome = platform::script::RunScripted([] {
    platform::SelectTextMode();
    platform::Fail("Disk full", 1, 2);
  });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(outcome.exhausted);
}

// Written from a signal handler, hence volatile sig_atomic_t. The test reads it as a running count
// across both halves.
volatile sig_atomic_t usr1Caught = 0;

TEST(ReportTest, AnEndingSignalWaitsForTheEndOfTheCriticalStepAndAReportEndsThatStep) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = [](int) { usr1Caught = usr1Caught + 1; };
  sigemptyset(&action.sa_mask);
  // SIGUSR1 ends the process by default, so the handler must be in place before the first raise.
  // The former action is kept and put back at the end.
  sigaction(SIGUSR1, &action, &previous);
  usr1Caught = 0;
  platform::BeginCritical();
  raise(SIGUSR1);
  EXPECT_EQ(usr1Caught, 0);
  platform::EndCritical();
  EXPECT_EQ(usr1Caught, 1);

  // A step that fails inside the section reports with the signals free again.
  platform::script::ScriptReset();
  platform::script::ScriptSetInteractive(true);
  // Stays -1 if the action never runs, which tells that case apart from a signal still held back,
  // where it would be 1.
  int caughtDuringReport = -1;
  platform::script::ScriptAction([&caughtDuringReport] {
    raise(SIGUSR1);
    caughtDuringReport = usr1Caught;
  });
  Keys("x");
  platform::script::RunScripted([] {
    platform::SelectTextMode();
    platform::BeginCritical();
    // No EndCritical follows. The count stood at 1, so reading 2 inside the prompt shows that Fail
    // itself released the signals.
    platform::Fail("Disk full", 1, 2);
  });
  EXPECT_EQ(caughtDuringReport, 2);
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
