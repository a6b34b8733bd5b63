#include "core/checked_write.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/grid.h"
#include "core/loop.h"
#include "platform/devices/console.h"
#include "platform/files/data_write.h"
#include "platform/files/journal.h"

namespace core {

ShownRecord ReadShownRecord(const EditorProfile& profile, const LoopState& state) {
  ShownRecord shown;
  shown.Base = profile.RecordBaseOf(profile.Context, state.EntryIndex);
  shown.Length = std::min(static_cast<std::size_t>(profile.RecordLength), kLongestRecord);
  for (std::size_t k = 0; k < shown.Length; ++k) {
    const int row = GridRow(static_cast<int>(k));
    const int column = GridColumn(static_cast<int>(k));
    const char digits[2] = {static_cast<char>(platform::ReadCell(row, column + 1)),
                            static_cast<char>(platform::ReadCell(row, column + 2))};
    shown.Bytes[k] = static_cast<std::uint8_t>(HexValue(std::string_view(digits, 2)));
  }
  shown.Present = std::min(state.RecordPresent, shown.Length);
  return shown;
}

std::size_t PresentBytes(std::int64_t fileLength, std::int64_t base, int length) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(fileLength - base, 0, length));
}

std::int64_t StampTime(const JournalEntry& entry) {
  const std::size_t dash = entry.Id.find('-');
  const std::string digits = entry.Id.substr(0, dash);
  if (digits.empty() || digits.size() > 19 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return std::strtoll(digits.c_str(), nullptr, 10);
}

platform::WriteResult WriteChange(std::string_view dataName, const JournalEntry& entry,
                                  const ShownRecord* shown, std::int64_t taken) {
  const std::string line = FormatEntry(entry);
  const std::string journalName = platform::JournalFileName(entry.DataPath);
  platform::ByteWrite write;
  write.name = dataName;
  write.identity = entry.Identity;
  write.taken = taken;
  write.offset = entry.FileOffset;
  write.value = entry.NewValue;
  write.expected = entry.OldValue;
  if (shown != nullptr) {
    write.recordBase = shown->Base;
    write.record = std::span(shown->Bytes).first(shown->Length);
    write.present = shown->Present;
  }
  write.journalName = journalName;
  write.journalLine = line;
  return platform::WriteCheckedByte(write);
}

}  // namespace core
