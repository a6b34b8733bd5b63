// Files opened for a look only: every read that ends nothing (the commands that run without a
// terminal, --undo's look at the bytes it takes back, the inspector's byte past the record). What
// a path reaches must be a regular file before it is opened and again once it is open (fstat), so
// that no FIFO or device is ever opened or read; it is opened for reading only and read in blocks
// of the caller's size. Nothing here ends the program: a failure comes back as an errno and a
// reason in words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/file_seam.h"

namespace platform {

struct ReadOnlyFile {
  FileHandle handle;
  FileIdentity identity;  // with the birth time, as every open of the file layer takes it
  std::int64_t size = 0;  // at the open
  int error = 0;          // why it is not open (errno; ENOENT when nothing is there), else 0
  std::string reason;     // the same in words: "No such file or directory", "a FIFO, not a file"
};

// Opens the file path reaches (symbolic links followed), as given: no case-insensitive lookup.
ReadOnlyFile OpenReadOnly(const std::string& path);

// Fills buffer from a 0-based offset as far as the file goes: the bytes read (fewer than the
// buffer's size only at the end of the file), or -1 with errno set.
long ReadOnlyAt(const ReadOnlyFile& file, std::int64_t offset, std::span<std::uint8_t> buffer);

// One byte of the file a data file's name resolves to in the current folder (ResolveFileName),
// opened with OpenReadOnly for this one read and closed again.
struct PeekedByte {
  bool found = false;      // the file is there, a regular file, and could be read
  FileIdentity identity;   // of the file read
  std::uint8_t value = 0;  // the byte at the offset; 0 at or past the end of the file
};
// Nothing is found for a negative offset.
PeekedByte PeekByteAt(std::string_view name, std::int64_t offset);

}  // namespace platform
