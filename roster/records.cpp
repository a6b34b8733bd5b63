/*
 * Steps through the fixed-length entries, recording each one's base offset and two readings of the
 * same name bytes.
 */
#include "roster/records.h"

#include "platform/run/report.h"
#include "roster/entries.h"

namespace roster {
namespace {

constexpr int kNameBytes = 16;

// Only the upper bound is tested, so offset must not be negative.
std::uint8_t At(std::span<const std::uint8_t> head, std::int64_t offset) {
  return offset < static_cast<std::int64_t>(head.size()) ? head[static_cast<std::size_t>(offset)]
                                                         : 0;
}

}  // namespace

std::vector<core::ListedRecord> ListEntries(std::span<const std::uint8_t> head,
                                            std::int64_t fileLength) {
  const int entryCount = At(head, 2);
  // The declared count sets the width, even if fewer entries get listed: 8 gives 16, 9 gives 10.
  const int nameWidth = entryCount < 9 ? 16 : 10;
  std::vector<core::ListedRecord> entries;
  std::int64_t start = kFirstEntryBase;
  // As the scan: entry 1 always, then while the count declares more and the next entry's first
  // byte lies inside the file, at most kMaxListed.
  do {
    core::ListedRecord entry;
    entry.Base = start;
    for (int j = 0; j < nameWidth; ++j) {
      const std::uint8_t byte = At(head, start + j);
      if (byte == 0) break;
      entry.Label += static_cast<char>(byte);
    }
    // Unlike Label, this reads on past a zero: A, 0, B becomes "A B" here but "A" above.
    for (int j = 0; j < kNameBytes; ++j) {
      const std::uint8_t byte = At(head, start + j);
      entry.Name += byte == 0 ? ' ' : static_cast<char>(byte);
    }
    // For an all-blank name the search returns npos, and npos + 1 wraps to 0, which erases
    // everything.
    entry.Name.erase(entry.Name.find_last_not_of(' ') + 1);
    entries.push_back(entry);
    start += kEntryLength;
  } while (entryCount > static_cast<int>(entries.size()) && fileLength > start &&
           static_cast<int>(entries.size()) < kMaxListed);
  return entries;
}

}  // namespace roster
