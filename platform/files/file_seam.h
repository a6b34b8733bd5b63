// The file layer's seam: the system calls behind every file access, replaceable so that tests
// can make them fail; the descriptor that closes itself and the identity of a file; the error
// report's texts for system errors. The rest is for the file layer's own sources: the retry on a
// signal, the steps the error report names, and the looks at a path or an open descriptor that
// end nothing. The fatal forms (FailWith, RegularBeforeOpen, RegularFileIdentity) are thin
// wrappers over those looks: they end the program with the report naming the file's own path.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The system calls behind the file access, replaceable so that tests can make them fail. A
// program or a test sets them once; no reset changes them.
struct FileCalls {
  int (*open)(const char* path, int flags, int mode);
  long (*pread)(int fd, void* buffer, unsigned long count, long offset);
  long (*pwrite)(int fd, const void* buffer, unsigned long count, long offset);
  long (*read)(int fd, void* buffer, unsigned long count);
  int (*fstat)(int fd, struct stat* info);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*stat)(const char* path, struct stat* info);
  // 0 when this user may write the file; otherwise -1 with errno set.
  int (*writable)(const char* path);
  int (*lstat)(const char* path, struct stat* info);
  // Appends to the change journal (the data file is written with pwrite only).
  long (*write)(int fd, const void* buffer, unsigned long count);
};
void SetFileCalls(const FileCalls& calls);
FileCalls SystemFileCalls();

// Owns one open descriptor: moves but never copies, and closes it when it goes out of scope. That
// close reports nothing; CloseByteFile and CloseTextFile close with the error report.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Hands the descriptor over; the handle is closed afterwards.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Which file an open descriptor reaches, whatever name or link led to it. A file system may give
// a removed file's inode number to the next new file; the birth time tells the two apart where
// the file system keeps one (0 where it does not: device and inode are all there is then).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t birth = 0;  // nanoseconds since the epoch, or 0 when unknown
  bool operator==(const FileIdentity&) const = default;
};

// The message of the error report for a system error number.
std::string_view FileErrorMessage(int error);

// Address segment of the file layer in the error report; the offsets name the step.
constexpr std::uint16_t kFileSegment = 0x0F10;
enum FileStep : std::uint16_t {
  kStepOpenByte = 0x0010,
  kStepCreate = 0x0012,
  kStepKind = 0x0014,
  kStepOpenLoaded = 0x0016,
  kStepIdentity = 0x0018,
  kStepChanged = 0x001A,
  kStepRead = 0x0020,
  kStepReadBlock = 0x0024,
  kStepWrite = 0x0030,
  kStepSync = 0x0034,
  kStepLength = 0x0040,
  kStepClose = 0x0050,
  kStepOpenText = 0x0060,
  kStepTextKind = 0x0062,
  kStepReadText = 0x0064,
  kStepTextSize = 0x0066,
  kStepCloseText = 0x0068,
  kStepItem = 0x0070,
};

// Every open: O_NOCTTY so that a terminal is never taken as the controlling one; O_NONBLOCK so
// that open() never waits on a FIFO or a device swapped in after the check before it (fstat
// refuses it then). On a regular file neither changes anything.
constexpr int kOpenFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// The system calls in use (SetFileCalls replaces them).
FileCalls& Calls();

// Repeats a system call that a signal interrupted before it did anything. close is never passed
// here: the descriptor is gone after it even when it reports EINTR.
template <class Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

FileIdentity IdentityOf(const struct stat& info);

// What a path or an open descriptor reaches (links followed), ending nothing: error is the errno
// of a failed look (ENOENT when nothing is there), else 0.
struct FileLook {
  int error = 0;
  bool regular = false;
  mode_t mode = 0;  // the file's type and permission bits (st_mode)
  FileIdentity identity;
  std::int64_t size = 0;
};
FileLook LookAtPath(const std::string& path);
FileLook LookAtOpen(int fd);
// Opens path with kOpenFlags added; the descriptor, or -1 with errno set.
int OpenRetrying(const std::string& path, int flags, int mode = 0);
// Fills buffer from a 0-based offset as far as the file goes; how many bytes it held there, or
// -1 with errno set.
long ReadRetrying(int fd, std::int64_t offset, std::span<std::uint8_t> buffer);

// Ends with the report for error on the file at path; reason says why in words where the
// system's text for error would not (a FIFO refused as an access error, say).
[[noreturn]] void FailWith(const std::string& path, int error, FileStep step,
                           const char* reason = nullptr);
// Closes the file before the report, so that none stays open while the report waits for a key.
[[noreturn]] void FailClosing(FileHandle& handle, const std::string& path, int error, FileStep step,
                              const char* reason = nullptr);
// Closes the handle, if open, with the report on a failure.
void CloseReporting(FileHandle& handle, const std::string& path, FileStep step);

// Before a path is opened: what it reaches (links followed) must be a regular file, since only
// opening a device can rewind a tape, hang up a line or arm a watchdog. Returns false when nothing
// is there (errno ENOENT); a failure to look is reported as step failed, anything but a regular
// file as an access error at step kind.
bool RegularBeforeOpen(const std::string& path, FileStep failed, FileStep kind);
// The identity of an open file; anything but a regular file (one put in the path's place after
// it was checked) is refused as an access error.
FileIdentity RegularFileIdentity(FileHandle& handle, const std::string& path, FileStep step);

}  // namespace platform
