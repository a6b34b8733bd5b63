// Pieces of the change journal's fault tests: the facts of kvq-ace as --history and --undo take
// them, and what those print.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ace/start.h"
#include "core/arguments.h"
#include "core/history.h"

namespace faults {

// The ace program's own facts: its data file, record word and the records a change may lie in.
inline const core::ProgramFacts kAceFacts = ace::Facts("0");

// What --undo=count prints on standard output, and its status.
inline std::pair<int, std::string> UndoPrinted(int count) {
  testing::internal::CaptureStdout();
  const int status = core::UndoAfterRun(kAceFacts, count);
  return {status, testing::internal::GetCapturedStdout()};
}

// What --history prints on standard output, and its status.
inline std::pair<int, std::string> HistoryPrinted() {
  testing::internal::CaptureStdout();
  const int status = core::PrintHistory(kAceFacts);
  return {status, testing::internal::GetCapturedStdout()};
}

}  // namespace faults
