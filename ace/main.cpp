#include <optional>
#include <string>

#include "ace/start.h"
#include "ace/table.h"
#include "core/arguments.h"
#include "platform/program.h"

namespace {

// "B C D ...": the picker letters in list order, each once, as the help text names them.
std::string PickerLetters() {
  std::string letters;
  for (const ace::AceRow& row : ace::AceTable) {
    if (letters.find(row.Letter) != std::string::npos) continue;
    if (!letters.empty()) letters += ' ';
    letters += row.Letter;
  }
  return letters;
}

}  // namespace

int main(int argc, char** argv) {
  // The command line's options, for the start-up that RunProgram calls.
  core::RunOptions runOptions;
  const std::string letters = PickerLetters();
  const core::ProgramFacts facts = {
      .Name = "kvq-ace",
      .Version = KVQ_VERSION,
      .Edits = "the 93-byte pilot records of ACE.DAT",
      .DataFile = ace::DataFileName,
      .DescriptionFile = ace::DescriptionFileName,
      .Record = "pilot",
      .PickerLetters = letters,
      .CheckDescriptions = ace::CheckDescriptions,
  };
  if (const std::optional<int> status = core::AnswerArguments(argc, argv, facts, runOptions))
    return *status;
  return platform::RunProgram([&runOptions] { ace::StartWith(runOptions); });
}
