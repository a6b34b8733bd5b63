// Byte files: positioned reads on a data file opened for a load, each failure ending the program
// with the report naming the file's own path.
#include "platform/files/byte_files.h"

#include <unistd.h>

#include <cstdio>

#include "platform/files/file_facts.h"
#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"
#include "platform/run/report.h"

namespace platform {
namespace {

bool readOnlyData = false;  // -R: data files are opened for reading only, never created

std::size_t ReadAt(ByteFile& file, std::int64_t offset, std::span<std::uint8_t> buffer,
                   FileStep step) {
  if (offset < 0 || !file.handle.IsOpen()) return 0;  // no handle: a missing file read as empty
  const long got = ReadRetrying(file.handle.Get(), offset, buffer);
  if (got < 0) FailClosing(file.handle, file.path, errno, step);
  return static_cast<std::size_t>(got);
}

}  // namespace

void SetReadOnlyData(bool readOnly) {
  readOnlyData = readOnly;
}

bool ReadOnlyData() {
  return readOnlyData;
}

ByteFile OpenByteFile(std::string_view name) {
  ForgetFileFacts();  // a load may create the file, and shows what it holds now
  ByteFile file;
  file.path = ResolveFileName(name);
  const std::string& path = file.path;
  const bool exists = RegularBeforeOpen(path, kStepOpenByte, kStepKind);
  if (ReadOnlyData()) {
    if (!exists) return file;  // reads as empty; nothing is created
    const int fd = OpenRetrying(path, O_RDONLY);
    if (fd < 0 && errno == ENOENT) return file;
    if (fd < 0) FailWith(path, errno, kStepOpenByte);
    file.handle = FileHandle(fd);
    file.identity = RegularFileIdentity(file.handle, path, kStepKind);
    return file;
  }
  int fd = exists ? OpenRetrying(path, O_RDWR) : -1;
  file.writable = fd >= 0;
  if (fd < 0 && (!exists || errno == ENOENT)) {
    // Nothing is there, or a symlink that leads nowhere: only a new file of this folder is made,
    // never one at a link's target. A link in the way fails with EEXIST.
    fd = OpenRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST) {
      FailWith(path, EACCES, kStepCreate, "a symbolic link that leads nowhere is in its place");
    }
    if (fd < 0) FailWith(path, errno, kStepCreate);
    NoteCreatedFile(path);
    file.writable = true;
  } else if (fd < 0) {
    // A file that may only be read still serves reads; writing to it fails later.
    file.writeError = errno;
    fd = OpenRetrying(path, O_RDONLY);
    if (fd < 0) FailWith(path, errno, kStepOpenByte);
  }
  file.handle = FileHandle(fd);
  file.identity = RegularFileIdentity(file.handle, path, kStepKind);
  return file;
}

std::uint8_t ReadByteAt(ByteFile& file, std::int64_t offset) {
  std::uint8_t byte = 0;
  return ReadAt(file, offset, {&byte, 1}, kStepRead) == 1 ? byte : 0;
}

std::size_t ReadBlockAt(ByteFile& file, std::int64_t offset, std::span<std::uint8_t> buffer) {
  return ReadAt(file, offset, buffer, kStepReadBlock);
}

std::int64_t ByteFileLength(ByteFile& file) {
  if (!file.handle.IsOpen()) return 0;
  const FileLook look = LookAtOpen(file.handle.Get());
  if (look.error != 0) FailClosing(file.handle, file.path, look.error, kStepLength);
  return look.size;
}

void CloseByteFile(ByteFile& file) {
  CloseReporting(file.handle, file.path, kStepClose);
}

}  // namespace platform
