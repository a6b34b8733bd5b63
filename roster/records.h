// The entries of the list as the commands without a terminal see them (--compare, --export,
// --import): found by the entry scan's rules from the roster's first bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/records.h"

namespace roster {

// The entries the scan lists, in list order: Label is the list name (at most NameWidth bytes, up
// to the first zero byte), Name the 16 name bytes as row 1 shows them (a zero byte as a blank)
// without trailing blanks. Bytes past head read as zero.
std::vector<core::ListedRecord> ListEntries(std::span<const std::uint8_t> head,
                                            std::int64_t fileLength);

}  // namespace roster
