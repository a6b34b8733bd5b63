/*
 * Answers the command line before any editor work: a status from AnswerArguments becomes the exit
 * status at once, and otherwise the editor runs inside RunProgram.
 */
#include <optional>

#include "core/arguments.h"
#include "platform/program.h"
#include "roster/entries.h"
#include "roster/start.h"

namespace {

constexpr core::ProgramFacts kFacts = {
    .Name = "tzroster",
    .Version = KVQ_VERSION,
    .Edits = "the 124-byte entries of ROSTER.DAT",
    .DataFile = roster::ReadFileName,
    .DescriptionFile = roster::DescriptionFileName,
    .Record = "entry",
    .PickerLetters = "",
    .CheckDescriptions = roster::CheckDescriptions,
};

}  // namespace

int main(int argc, char** argv) {
  // The command line's options, for the start-up that RunProgram calls.
  core::RunOptions runOptions;
  // The test is whether a status came back, not its value, so 0 ends the run here too.
  if (const std::optional<int> status = core::AnswerArguments(argc, argv, kFacts, runOptions))
    return *status;
  return platform::RunProgram([&runOptions] { roster::StartWith(runOptions); });
}
