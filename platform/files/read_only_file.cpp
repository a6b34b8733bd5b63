// Read-only opens that end nothing: the regular-file checks before and after the open.
#include "platform/files/read_only_file.h"

#include <cstring>
#include <utility>

#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"

namespace platform {
namespace {

// What a path or descriptor reaches, when it is not a regular file, in words.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

ReadOnlyFile Refused(int error, const char* reason) {
  ReadOnlyFile file;
  file.error = error;
  file.reason = reason != nullptr ? reason : std::strerror(error);
  return file;
}

}  // namespace

ReadOnlyFile OpenReadOnly(const std::string& path) {
  const FileLook before = LookAtPath(path);
  if (before.error != 0) return Refused(before.error, nullptr);
  if (!before.regular) return Refused(EACCES, KindOf(before.mode));
  FileHandle handle(OpenRetrying(path, O_RDONLY));
  if (!handle.IsOpen()) return Refused(errno, nullptr);
  // Something else may have been put in the path's place between the look and the open.
  const FileLook look = LookAtOpen(handle.Get());
  if (look.error != 0) return Refused(look.error, nullptr);
  if (!look.regular) return Refused(EACCES, KindOf(look.mode));
  ReadOnlyFile file;
  file.handle = std::move(handle);
  file.identity = look.identity;
  file.size = look.size;
  return file;
}

long ReadOnlyAt(const ReadOnlyFile& file, std::int64_t offset, std::span<std::uint8_t> buffer) {
  if (!file.handle.IsOpen() || offset < 0) {
    errno = EBADF;
    return -1;
  }
  return ReadRetrying(file.handle.Get(), offset, buffer);
}

PeekedByte PeekByteAt(std::string_view name, std::int64_t offset) {
  PeekedByte peeked;
  if (offset < 0) return peeked;
  const ReadOnlyFile file = OpenReadOnly(ResolveFileName(name));
  if (file.error != 0) return peeked;
  std::uint8_t value = 0;
  const long got = ReadOnlyAt(file, offset, {&value, 1});
  if (got < 0) return peeked;
  peeked.found = true;
  peeked.identity = file.identity;
  peeked.value = got == 1 ? value : 0;
  return peeked;
}

}  // namespace platform
