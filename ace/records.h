// The pilots of the list as the commands without a terminal see them (--compare, --export,
// --import): labels and bases from the AceTable, names from the name area as the loader reads them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/records.h"

namespace ace {

// The 25 pilots in list order; each Name is the first name the loader shows on row 1, from the
// pointer at bytes 4 and 5 of the record (bytes past head read as zero).
std::vector<core::ListedRecord> ListPilots(std::span<const std::uint8_t> head,
                                           std::int64_t fileLength);

// A pilot's name as the journal and every listing give it: the first name and the second name as
// row 1 shows them, joined by a blank.
std::string PilotName(const std::string& first, const std::string& second);

}  // namespace ace
