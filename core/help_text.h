// The text of --help: what the program edits, the usage line, the options and which go together,
// the keys and the exit statuses.
#pragma once

#include <string>
#include <string_view>

#include "core/program_facts.h"

namespace core {

// The whole text, with usage, the usage line the argument reader builds from its table.
std::string HelpText(const ProgramFacts& facts, std::string_view usage);

}  // namespace core
