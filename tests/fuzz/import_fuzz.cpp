// Arbitrary bytes as a table for --import of either program: the plan is either refused with a
// reason that names the table and holds no control byte, or lists only changes that lie in a
// listed record, differ from the byte the data file holds there, and come in record and offset
// order, each byte once. The data file is never changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ace/start.h"
#include "core/table_import.h"
#include "fuzz_support.h"
#include "roster/start.h"

namespace {

// A data file of each program, written once: byte p holds p * 7 (mod 256); the roster declares
// five entries.
std::string DataBytes(bool roster) {
  std::string bytes(roster ? 4 + 5 * 124 : 2400, '\0');
  for (std::size_t p = 0; p < bytes.size(); ++p) bytes[p] = static_cast<char>(p * 7);
  if (roster) bytes[2] = 5;
  return bytes;
}

void CheckPlan(const core::ImportPlan& plan, const core::ProgramFacts& facts,
               const std::string& data) {
  int lastRecord = 0;
  int lastOffset = -1;
  for (const core::ImportChange& c : plan.Changes) {
    if (c.RecordOffset < 0 || c.RecordOffset >= facts.RecordLength || c.RecordIndex < 1) {
      fuzz_support::Broken("a change outside the records");
    }
    const auto at = static_cast<std::size_t>(c.FileOffset);
    const std::uint8_t held = at < data.size() ? static_cast<std::uint8_t>(data[at]) : 0;
    if (c.Now != held) fuzz_support::Broken("Now is not the byte the file holds");
    if (c.Now == c.New) fuzz_support::Broken("a change that changes nothing");
    if (c.RecordIndex < lastRecord ||
        (c.RecordIndex == lastRecord && c.RecordOffset <= lastOffset)) {
      fuzz_support::Broken("changes out of order or twice");
    }
    lastRecord = c.RecordIndex;
    lastOffset = c.RecordOffset;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::EnterWorkFolder();
  if (size == 0) return 0;
  static const core::ProgramFacts aceFacts = ace::Facts("fuzz");
  static const core::ProgramFacts rosterFacts = roster::Facts("fuzz");
  static const std::string aceData = DataBytes(false);
  static const std::string rosterData = DataBytes(true);
  static const bool written = [] {
    fuzz_support::WriteWhole("ACE.DAT", aceData);
    fuzz_support::WriteWhole("ROSTER.DAT", rosterData);
    return true;
  }();
  (void)written;
  const bool roster = (data[0] & 1) != 0;
  const core::ProgramFacts& facts = roster ? rosterFacts : aceFacts;
  fuzz_support::WriteWhole("t.csv",
                           std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  std::string refusal;
  const std::optional<core::ImportPlan> plan = core::PlanImport(facts, "t.csv", refusal);
  if (plan) {
    CheckPlan(*plan, facts, roster ? rosterData : aceData);
  } else {
    if (!refusal.starts_with("t.csv")) fuzz_support::Broken("a refusal that names no table");
    for (const char c : refusal) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        fuzz_support::Broken("a control byte in the refusal");
      }
    }
  }
  if (fuzz_support::ReadWhole(facts.DataFile.data()) != (roster ? rosterData : aceData)) {
    fuzz_support::Broken("the data file changed");
  }
  return 0;
}
