// Arbitrary bytes as the description file of either program: the reader either fills every entry
// with 1 to 65 characters or ends with one of its two error reports, and never crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ace/start.h"
#include "core/descriptions.h"
#include "fuzz_support.h"
#include "platform/program.h"
#include "platform/script/script.h"
#include "roster/start.h"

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

  platform::ScriptReset();
  core::OffsetDescriptions descriptions;
  const platform::RunOutcome outcome =
      platform::RunScripted([&] { descriptions = core::ReadDescriptions(profile); });
  if (outcome.exhausted) fuzz_support::Broken("the reader waited for a key");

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
