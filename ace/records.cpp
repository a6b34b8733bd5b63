#include "ace/records.h"

#include <optional>

#include "ace/table.h"
#include "platform/run/report.h"

namespace ace {
namespace {

std::uint8_t At(std::span<const std::uint8_t> head, std::int64_t offset) {
  return offset >= 0 && offset < static_cast<std::int64_t>(head.size())
             ? head[static_cast<std::size_t>(offset)]
             : 0;
}

// A name as the loader reads it: the byte at offset whatever it is, then the bytes before the
// next zero byte, at most kNameScanLimit in all. offset is left on that zero byte, where the
// second name starts; nothing when no zero byte came within the limit.
std::optional<std::int64_t> ReadName(std::span<const std::uint8_t> head, std::int64_t offset,
                                     std::string& name) {
  while (name.size() < kNameScanLimit) {
    const std::uint8_t byte = At(head, offset);
    if (byte == 0 && !name.empty()) return offset;
    name += static_cast<char>(byte);
    ++offset;
  }
  return std::nullopt;
}

}  // namespace

std::string PilotName(const std::string& first, const std::string& second) {
  std::string name = first.substr(0, kFirstNameWidth);
  // As row 1 shows it; read from the zero byte that ends the first name, which shows as a blank.
  const std::string shown = second.substr(0, kSecondNameWidth);
  const std::size_t from = shown.find_first_not_of('\0');
  if (from != std::string::npos) {
    name += ' ';
    name.append(shown, from);
  }
  return name;
}

std::vector<core::ListedRecord> ListPilots(std::span<const std::uint8_t> head, std::int64_t) {
  std::vector<core::ListedRecord> pilots;
  for (const AceRow& row : AceTable) {
    const std::int64_t pointer = At(head, row.RecordBase + 4) | At(head, row.RecordBase + 5) << 8;
    std::string first;
    std::string second;
    if (const auto zero = ReadName(head, kNameAreaStart + pointer, first)) {
      ReadName(head, *zero, second);
    }
    pilots.push_back({row.Label, PilotName(first, second), row.RecordBase});
  }
  return pilots;
}

}  // namespace ace
