#include "ace/records.h"

#include "ace/start.h"
#include "ace/table.h"
#include "platform/report.h"

namespace ace {
namespace {

std::uint8_t At(std::span<const std::uint8_t> head, std::int64_t offset) {
  return offset >= 0 && offset < static_cast<std::int64_t>(head.size())
             ? head[static_cast<std::size_t>(offset)]
             : 0;
}

// The first name as the loader reads it: the byte at offset whatever it is, then the bytes
// before the next zero byte, at most kNameScanLimit in all.
std::string FirstName(std::span<const std::uint8_t> head, std::int64_t offset) {
  std::string name;
  while (name.size() < kNameScanLimit) {
    const std::uint8_t byte = At(head, offset++);
    if (byte == 0 && !name.empty()) break;
    name += static_cast<char>(byte);
  }
  return name;
}

}  // namespace

std::vector<core::ListedRecord> ListPilots(std::span<const std::uint8_t> head, std::int64_t) {
  std::vector<core::ListedRecord> pilots;
  for (const AceRow& row : AceTable) {
    const std::int64_t pointer = At(head, row.RecordBase + 4) | At(head, row.RecordBase + 5) << 8;
    const std::string name = FirstName(head, kNameAreaStart + pointer);
    pilots.push_back({row.Label, name.substr(0, kFirstNameWidth), row.RecordBase});
  }
  return pilots;
}

core::OffsetDescriptions ShownDescriptions(const core::DescriptionWatch* watch) {
  platform::SetModuleName("KVQ-ACE ");
  PickerState picker;
  return core::ReadDescriptions(AceProfile(picker), watch);
}

}  // namespace ace
