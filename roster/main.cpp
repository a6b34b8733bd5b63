#include <optional>

#include "core/arguments.h"
#include "platform/run/program.h"
#include "roster/start.h"

int main(int argc, char** argv) {
  // The command line's options, for the start-up that RunProgram calls.
  core::RunOptions runOptions;
  const core::ProgramFacts facts = roster::Facts(KVQ_VERSION);
  if (const std::optional<int> status = core::AnswerArguments(argc, argv, facts, runOptions))
    return *status;
  return platform::RunProgram([&facts, &runOptions] { roster::StartWith(facts, runOptions); });
}
