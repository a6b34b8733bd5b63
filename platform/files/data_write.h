// The one way a byte reaches a data file, for an edit, U, --undo and an import alike: the name
// must reach a regular file (looked at before it is opened, and again on the open descriptor),
// that file must be the one the change is for, the content the user saw must still be on the
// disk, and the change's journal line must be appended and synced; only then is the byte written
// and synced, while ending signals wait from before the journal line until the byte is on the
// disk. Nothing here ends the program: the caller decides what a refusal means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/file_seam.h"

namespace platform {

enum class WriteVerdict : std::uint8_t {
  kWritten,     // the byte is on the disk
  kReadOnly,    // -R: nothing is written
  kGone,        // no file of that name
  kNotRegular,  // a FIFO, device, directory or dangling link in its place
  kOtherFile,   // another file is in its place since the change or the load
  kChanged,     // the record or the byte no longer holds what was seen
  kOutside,     // the byte lies at or past the end of the file
  kFailed,      // the system refused (error)
};

struct ByteWrite {
  std::string_view name;    // the data file, as the program names it
  FileIdentity identity;    // the file the change is for
  std::int64_t taken = 0;   // when identity was taken (ns since the epoch), for one without birth
  std::int64_t offset = 0;  // the byte to write, 0-based
  std::uint8_t value = 0;
  // What must still be on the disk. With a record: the bytes from recordBase as the grid shows
  // them, of which the first present lay inside the file. Without one: the byte at offset must be
  // inside the file and hold expected.
  std::int64_t recordBase = 0;
  std::span<const std::uint8_t> record;
  std::size_t present = 0;
  std::uint8_t expected = 0;
  // The journal line appended, synced, before the byte is written.
  std::string_view journalName;
  std::string_view journalLine;
};

struct WriteResult {
  WriteVerdict verdict = WriteVerdict::kFailed;
  int error = 0;              // errno, for kFailed
  std::uint16_t step = 0;     // for kFailed: the step of the error report that failed
  std::string path;           // the name as resolved
  std::string journalReason;  // why the journal could not take the line; empty when it did
  std::uint8_t found = 0;     // without a record, for kChanged: what the byte holds
  std::int64_t size = 0;      // the file's length when it was checked
};

// Whether now is the file that recorded names: device and inode, and the birth time where both
// have one. A recorded identity without a birth time accepts a file born before taken only.
bool SameFile(const FileIdentity& recorded, std::int64_t taken, const FileIdentity& now);

WriteResult WriteCheckedByte(const ByteWrite& write);

// The reason of a refusal or failure in words, for stderr and row 22.
std::string WriteRefusalText(const WriteResult& result);

// Ends the program with the error report for a write that could not be made.
[[noreturn]] void FailWrite(const WriteResult& result);

}  // namespace platform
