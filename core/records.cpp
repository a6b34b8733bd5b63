/*
 * Lists the records from the first bytes of the data file, then reads single records at the bases
 * that listing gave. LookAtDataFile has to succeed before ReadRecord, since it fills in the open
 * file and the bases. Both read through one clamp to the size noted at the open. The description
 * texts are read separately and need no look.
 */
#include "core/records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/program_facts.h"
#include "platform/files/file_names.h"
#include "platform/files/read_only_file.h"
#include "platform/run/escape.h"
#include "platform/run/program.h"

namespace core {

bool LookAtDataFile(const ProgramFacts& facts, DataFileLook& look, std::string& reason) {
  look.Path = platform::ResolveFileName(facts.DataFile);
  look.File = platform::OpenReadOnly(look.Path);
  // The folder is named, so that a run in the wrong one is plain.
  const std::string shown = platform::EscapeForTerminal(platform::DataFilePath(facts.DataFile));
  if (look.File.error != 0) {
    reason = shown + ": " + look.File.reason;
    return false;
  }
  // A file longer than the window gives only its first kHeadWindow bytes, but the lister is also
  // told the full size.
  const auto wanted = static_cast<std::size_t>(
      std::min<std::int64_t>(look.File.size, static_cast<std::int64_t>(kHeadWindow)));
  std::vector<std::uint8_t> head(wanted);
  const long got = ReadWithinSize(look.File, 0, head);
  if (got < 0) {
    reason = shown + ": " + std::strerror(errno);
    return false;
  }
  // A file cut shorter since the open reads as what is left of it.
  head.resize(static_cast<std::size_t>(got));
  look.Records = facts.ListRecords(head, look.File.size);
  return true;
}

long ReadWithinSize(const platform::ReadOnlyFile& file, std::int64_t offset,
                    std::span<std::uint8_t> buffer) {
  // With size 100, offset 90 and a 20-byte buffer, 10 bytes are asked for; offset 120 gives -20,
  // clamped to 0.
  const std::int64_t held =
      std::clamp<std::int64_t>(file.size - offset, 0, static_cast<std::int64_t>(buffer.size()));
  return platform::ReadOnlyAt(file, offset, buffer.first(static_cast<std::size_t>(held)));
}

bool ReadRecord(const platform::ReadOnlyFile& file, std::int64_t base, int length,
                RecordBytes& bytes, std::string& reason) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(length));
  const long got = ReadWithinSize(file, base, block);
  if (got < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bytes.assign(block.begin(), block.end());
  // If 10 of 16 bytes were read, entries 10 to 15 become -1, a value no stored byte can have.
  std::fill(bytes.begin() + got, bytes.end(), kPastEnd);
  return true;
}

bool ReadShownDescriptions(const ProgramFacts& facts, OffsetDescriptions& texts,
                           std::vector<bool>& named) {
  // Sized before the read, because the callback below sets flags by index.
  named.assign(static_cast<std::size_t>(facts.RecordLength), false);
  const DescriptionWatch watch{
      nullptr,
      [&named](const DescriptionPair& pair) {
        if (pair.Stored && *pair.Index < static_cast<int>(named.size())) {
          named[static_cast<std::size_t>(*pair.Index)] = true;
        }
      },
      nullptr,
  };
  const int status = platform::RunWithoutScreen([&] { texts = facts.ReadDescriptions(&watch); });
  return status == 0;
}

}  // namespace core
