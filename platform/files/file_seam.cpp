// The file layer's seam: the system calls tests may replace, the retry on a signal, the looks
// that end nothing, the fatal forms over them, and the error report's texts for system errors.
#include "platform/files/file_seam.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/run/report.h"

namespace platform {
namespace {

int SysOpen(const char* path, int flags, int mode) {
  return ::open(path, flags, mode);
}
long SysPread(int fd, void* buffer, unsigned long count, long offset) {
  return ::pread(fd, buffer, count, offset);
}
long SysPwrite(int fd, const void* buffer, unsigned long count, long offset) {
  return ::pwrite(fd, buffer, count, offset);
}
long SysRead(int fd, void* buffer, unsigned long count) {
  return ::read(fd, buffer, count);
}
int SysFstat(int fd, struct stat* info) {
  return ::fstat(fd, info);
}
int SysFsync(int fd) {
  return ::fsync(fd);
}
int SysClose(int fd) {
  return ::close(fd);
}

int SysStat(const char* path, struct stat* info) {
  return ::stat(path, info);
}
// The effective IDs decide, as they do when the file is opened for the write.
int SysWritable(const char* path) {
  return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}
int SysLstat(const char* path, struct stat* info) {
  return ::lstat(path, info);
}

long SysWrite(int fd, const void* buffer, unsigned long count) {
  return ::write(fd, buffer, count);
}

constexpr FileCalls kSystemCalls = {SysOpen,  SysPread, SysPwrite,   SysRead,  SysFstat, SysFsync,
                                    SysClose, SysStat,  SysWritable, SysLstat, SysWrite};

// Chosen once by the program or a test (SetFileCalls); no reset changes them.
FileCalls calls = kSystemCalls;

FileLook LookOf(int result, const struct stat& info) {
  FileLook look;
  if (result != 0) {
    look.error = errno;
    return look;
  }
  look.regular = S_ISREG(info.st_mode);
  look.mode = info.st_mode;
  look.identity = IdentityOf(info);
  look.size = static_cast<std::int64_t>(info.st_size);
  return look;
}

// The birth time of what dirfd and path reach (statx with flags), in nanoseconds; 0 where the file
// system keeps none or the look fails.
std::int64_t BirthOf(int dirfd, const char* path, int flags) {
  struct statx info {};
  if (::statx(dirfd, path, flags, STATX_BTIME, &info) != 0 || (info.stx_mask & STATX_BTIME) == 0) {
    return 0;
  }
  return static_cast<std::int64_t>(info.stx_btime.tv_sec) * 1000000000LL + info.stx_btime.tv_nsec;
}

}  // namespace

FileCalls& Calls() {
  return calls;
}

void SetFileCalls(const FileCalls& c) {
  calls = c;
}

FileCalls SystemFileCalls() {
  return kSystemCalls;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) Calls().close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) Calls().close(fd_);
}

std::string_view FileErrorMessage(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF:
    case EISDIR:
    case ENXIO:
    case ELOOP: return "Path/File access error";
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    case EDEADLK: return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "Disk full";
    default: return "Device I/O error";
  }
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileLook LookAtPath(const std::string& path) {
  struct stat info {};
  const int result = RetryInterrupted([&] { return Calls().stat(path.c_str(), &info); });
  FileLook look = LookOf(result, info);
  if (look.error == 0) look.identity.birth = BirthOf(AT_FDCWD, path.c_str(), 0);
  return look;
}

FileLook LookAtOpen(int fd) {
  struct stat info {};
  const int result = RetryInterrupted([&] { return Calls().fstat(fd, &info); });
  FileLook look = LookOf(result, info);
  if (look.error == 0) look.identity.birth = BirthOf(fd, "", AT_EMPTY_PATH);
  return look;
}

int OpenRetrying(const std::string& path, int flags, int mode) {
  return RetryInterrupted([&] { return Calls().open(path.c_str(), flags | kOpenFlags, mode); });
}

long ReadRetrying(int fd, std::int64_t offset, std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const long got = RetryInterrupted([&] {
      return Calls().pread(fd, buffer.data() + done, buffer.size() - done,
                           static_cast<long>(offset + static_cast<std::int64_t>(done)));
    });
    if (got < 0) return -1;
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

void FailWith(const std::string& path, int error, FileStep step, const char* reason) {
  Fail(FileErrorMessage(error), kFileSegment, step,
       {path, reason != nullptr ? reason : std::strerror(error)});
}

void FailClosing(FileHandle& handle, const std::string& path, int error, FileStep step,
                 const char* reason) {
  handle = FileHandle{};
  FailWith(path, error, step, reason);
}

void CloseReporting(FileHandle& handle, const std::string& path, FileStep step) {
  if (!handle.IsOpen()) return;
  // The descriptor is gone after close even when it reports EINTR; it is not closed twice.
  if (Calls().close(handle.Release()) != 0 && errno != EINTR) FailWith(path, errno, step);
}

bool RegularBeforeOpen(const std::string& path, FileStep failed, FileStep kind) {
  const FileLook look = LookAtPath(path);
  if (look.error != 0) {
    errno = look.error;
    if (look.error == ENOENT) return false;
    FailWith(path, look.error, failed);
  }
  if (!look.regular) FailWith(path, EACCES, kind, "not a regular file");
  return true;
}

FileIdentity RegularFileIdentity(FileHandle& handle, const std::string& path, FileStep step) {
  const FileLook look = LookAtOpen(handle.Get());
  if (look.error != 0) FailClosing(handle, path, look.error, step);
  if (!look.regular) FailClosing(handle, path, EACCES, step, "not a regular file");
  return look.identity;
}

}  // namespace platform
