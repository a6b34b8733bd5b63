#include <optional>

#include "ace/start.h"
#include "core/arguments.h"
#include "platform/run/program.h"

int main(int argc, char** argv) {
  // The command line's options, for the start-up that RunProgram calls.
  core::RunOptions runOptions;
  const core::ProgramFacts facts = ace::Facts(KVQ_VERSION);
  if (const std::optional<int> status = core::AnswerArguments(argc, argv, facts, runOptions))
    return *status;
  return platform::RunProgram([&facts, &runOptions] { ace::StartWith(facts, runOptions); });
}
