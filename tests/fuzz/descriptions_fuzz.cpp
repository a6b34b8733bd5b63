// Arbitrary bytes as the description file of either program: the reader either fills every entry
// with 1 to 65 characters or ends with one of its two error reports, and never crashes or hangs;
// the check of the file ends as the reader does and prints only printable ASCII.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ace/start.h"
#include "core/description_check.h"
#include "core/descriptions.h"
#include "fuzz_support.h"
#include "platform/run/program.h"
#include "platform/run/report.h"
#include "platform/script/script.h"
#include "roster/start.h"

namespace {

// The check of the same bytes stops where the reader stops, and all it prints is printable ASCII.
void CheckLikeTheReader(const core::EditorProfile& profile, bool roster, int readerStatus) {
  core::DescriptionCheck check;
  const int status = platform::RunWithoutScreen([&] {
    core::CheckDescriptionFile(profile, roster ? roster::ShareNameDescription : nullptr,
                               core::OffsetListing::kNamed, check);
  });
  if (status != readerStatus) fuzz_support::Broken("the check ends otherwise");
  for (const auto* part : {&check.Offsets, &check.Summary, &check.Findings}) {
    for (const std::string& line : *part) {
      for (const char c : line) {
        if (c < 0x20 || c > 0x7E) fuzz_support::Broken("the check prints a byte beyond ASCII");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::EnterWorkFolder();
  if (size == 0) return 0;
  // The first byte picks the program, so both numberings and limits are covered.
  const bool roster = (data[0] & 1) != 0;
  ace::PickerState acePicker;
  roster::RosterState rosterState;
  const core::EditorProfile profile =
      roster ? roster::RosterProfile(rosterState) : ace::AceProfile(acePicker);
  fuzz_support::WriteWhole(profile.DescriptionFileName,
                           std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  platform::script::ScriptReset();
  core::OffsetDescriptions descriptions;
  const platform::script::RunOutcome outcome =
      platform::script::RunScripted([&] { descriptions = core::ReadDescriptions(profile); });
  if (outcome.exhausted) fuzz_support::Broken("the reader waited for a key");

  CheckLikeTheReader(profile, roster, outcome.status);

  if (outcome.status != 0) {
    const std::string& report = platform::LastReportLine();
    // The file exists, so the only report the reader may give is the end of its items.
    if (outcome.status != 1 || report.rfind("Input past end of file in module ", 0) != 0) {
      fuzz_support::Broken("unexpected end: status " + std::to_string(outcome.status) + ", " +
                           report);
    }
    return 0;
  }
  if (descriptions.size() != static_cast<std::size_t>(profile.DescriptionCount)) {
    fuzz_support::Broken("wrong number of entries");
  }
  for (const std::string& text : descriptions) {
    if (text.empty() || text.size() > core::kDescriptionMaxLength) {
      fuzz_support::Broken("entry of length " + std::to_string(text.size()));
    }
  }
  // Entries past the settable range never come from the file.
  for (int i = profile.DescriptionLimit; i < profile.DescriptionCount; ++i) {
    if (descriptions[static_cast<std::size_t>(i)] != "Unknown") {
      fuzz_support::Broken("entry " + std::to_string(i) + " was set");
    }
  }
  return 0;
}
