// Byte files: a data file opened by name for the editor's positioned reads, opened and closed
// for each load. Only regular files are opened (symlinks followed): a name is checked to reach one
// before it is opened, so that no device or FIFO is ever opened, and the open descriptor is checked
// again. Anything else, and every other failure, ends the program with the error report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/file_seam.h"

namespace platform {

struct ByteFile {
  FileHandle handle;
  std::string path;  // the name as resolved when it was opened, named by its reports
  bool writable = false;
  FileIdentity identity;  // of the file opened
  int writeError = 0;     // why it opened for reading only (errno), or 0
};

// -R: from now on OpenByteFile opens for reading only and creates nothing; a missing file reads
// as an empty one (no handle, length 0). Off is the state a program starts in.
void SetReadOnlyData(bool readOnly);
bool ReadOnlyData();

// Opens a regular file for byte access. A missing file is created empty, as a new file of the
// current folder only (a dangling symlink is refused, nothing is created through it). A file that
// can only be read still opens. Anything that is not a regular file is "Path/File access error".
ByteFile OpenByteFile(std::string_view name);
// The byte at a 0-based offset; at or past the end of the file it is 0.
std::uint8_t ReadByteAt(ByteFile& file, std::int64_t offset);
// Fills buffer from a 0-based offset; returns how many bytes the file held there (fewer than the
// buffer's size only at the end of the file). The rest of the buffer is left as it was.
std::size_t ReadBlockAt(ByteFile& file, std::int64_t offset, std::span<std::uint8_t> buffer);
std::int64_t ByteFileLength(ByteFile& file);
void CloseByteFile(ByteFile& file);

}  // namespace platform
