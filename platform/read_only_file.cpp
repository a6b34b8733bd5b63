// Read-only opens that end nothing: the regular-file checks before and after the open.
#include "platform/read_only_file.h"

#include <cstring>
#include <utility>

#include "platform/file_seam.h"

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
  struct stat info {};
  if (RetryInterrupted([&] { return Calls().stat(path.c_str(), &info); }) != 0) {
    return Refused(errno, nullptr);
  }
  if (!S_ISREG(info.st_mode)) return Refused(EACCES, KindOf(info.st_mode));
  FileHandle handle(OpenRetrying(path, O_RDONLY));
  if (!handle.IsOpen()) return Refused(errno, nullptr);
  // Something else may have been put in the path's place between the look and the open.
  if (RetryInterrupted([&] { return Calls().fstat(handle.Get(), &info); }) != 0) {
    return Refused(errno, nullptr);
  }
  if (!S_ISREG(info.st_mode)) return Refused(EACCES, KindOf(info.st_mode));
  ReadOnlyFile file;
  file.handle = std::move(handle);
  file.identity = IdentityOf(info);
  file.size = static_cast<std::int64_t>(info.st_size);
  return file;
}

long ReadOnlyAt(const ReadOnlyFile& file, std::int64_t offset, std::span<std::uint8_t> buffer) {
  if (!file.handle.IsOpen() || offset < 0) {
    errno = EBADF;
    return -1;
  }
  return ReadRetrying(file.handle.Get(), offset, buffer);
}

}  // namespace platform
