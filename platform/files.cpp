#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/program.h"

namespace platform {
namespace {

// Address segment of the file layer in the error report; the offsets name the step.
constexpr std::uint16_t kFileSegment = 0x0F10;
enum FileStep : std::uint16_t {
  kStepOpenByte = 0x0010,
  kStepRead = 0x0020,
  kStepWrite = 0x0030,
  kStepSync = 0x0034,
  kStepLength = 0x0040,
  kStepClose = 0x0050,
  kStepOpenText = 0x0060,
  kStepReadText = 0x0064,
  kStepItem = 0x0070,
};

int SysOpen(const char* path, int flags, int mode) {
  return ::open(path, flags, mode);
}
long SysPread(int fd, void* buffer, unsigned long count, long offset) {
  return ::pread(fd, buffer, count, offset);
}
long SysPwrite(int fd, const void* buffer, unsigned long count, long offset) {
  return ::pwrite(fd, buffer, count, offset);
}
int SysFsync(int fd) {
  return ::fsync(fd);
}
int SysClose(int fd) {
  return ::close(fd);
}

FileCalls calls = {SysOpen, SysPread, SysPwrite, SysFsync, SysClose};

[[noreturn]] void FailWith(int error, FileStep step) {
  Fail(FileErrorMessage(error), kFileSegment, step);
}

char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) {
  return c == ' ';
}

}  // namespace

std::string_view FileErrorMessage(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF:
    case EISDIR: return "Path/File access error";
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

std::string ResolveFileName(std::string_view name) {
  std::string best;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) {
      std::string_view candidate = entry->d_name;
      if (SameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
        best = std::string(candidate);
      }
    }
    closedir(dir);
  }
  return best.empty() ? std::string(name) : best;
}

ByteFile OpenByteFile(std::string_view name) {
  const std::string path = ResolveFileName(name);
  int fd;
  do fd = calls.open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) return ByteFile{fd, true};
  const int writeError = errno;
  // A file that may only be read still serves reads; writing to it fails later.
  do fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) return ByteFile{fd, false};
  // A file that could not be created is reported by why creating it failed.
  FailWith(errno == ENOENT ? writeError : errno, kStepOpenByte);
}

std::uint8_t ReadByteAt(ByteFile& file, std::int64_t offset) {
  if (offset < 0) return 0;
  unsigned char byte = 0;
  long got;
  do got = calls.pread(file.fd, &byte, 1, static_cast<long>(offset));
  while (got < 0 && errno == EINTR);
  if (got < 0) FailWith(errno, kStepRead);
  return got == 1 ? byte : 0;
}

void WriteByteAt(ByteFile& file, std::int64_t offset, std::uint8_t value) {
  if (!file.writable || offset < 0) FailWith(EACCES, kStepWrite);
  long put;
  BeginCritical();  // a signal waits until the byte is written and synced
  do put = calls.pwrite(file.fd, &value, 1, static_cast<long>(offset));
  while (put < 0 && errno == EINTR);
  if (put < 0) FailWith(errno, kStepWrite);
  if (put != 1) FailWith(ENOSPC, kStepWrite);
  int synced;
  do synced = calls.fsync(file.fd);
  while (synced < 0 && errno == EINTR);
  EndCritical();
  if (synced < 0) FailWith(errno, kStepSync);
}

std::int64_t ByteFileLength(ByteFile& file) {
  struct stat info {};
  if (fstat(file.fd, &info) != 0) FailWith(errno, kStepLength);
  return static_cast<std::int64_t>(info.st_size);
}

void CloseByteFile(ByteFile& file) {
  if (file.fd < 0) return;
  const int fd = file.fd;
  file.fd = -1;
  // The descriptor is gone after close even when it reports EINTR; do not close it twice.
  if (calls.close(fd) != 0 && errno != EINTR) FailWith(errno, kStepClose);
}

TextFile OpenTextFile(std::string_view name) {
  const std::string path = ResolveFileName(name);
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) FailWith(errno, kStepOpenText);
  TextFile file;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      FailWith(error, kStepReadText);
    }
    if (got == 0) break;
    file.data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return file;
}

std::string ReadTextItem(TextFile& file) {
  const std::string& d = file.data;
  std::size_t& p = file.position;
  while (p < d.size() && IsBlank(d[p])) ++p;
  if (p >= d.size()) Fail("Input past end of file", kFileSegment, kStepItem);

  // Consumes a line end at p: CR, CR LF, or a lone LF (files saved with Unix line ends).
  auto lineEnd = [&]() {
    if (p < d.size() && d[p] == '\r') {
      ++p;
      if (p < d.size() && d[p] == '\n') ++p;
      return true;
    }
    if (p < d.size() && d[p] == '\n') {
      ++p;
      return true;
    }
    return false;
  };

  std::string item;
  if (d[p] == '"') {
    const std::size_t close = d.find('"', p + 1);
    const std::size_t end = close == std::string::npos ? d.size() : close;
    item = d.substr(p + 1, end - p - 1);
    p = close == std::string::npos ? d.size() : close + 1;
    while (p < d.size() && IsBlank(d[p])) ++p;
    if (p < d.size() && d[p] == ',') {
      ++p;
    } else {
      lineEnd();
    }
    return item;
  }

  while (p < d.size() && d[p] != ',' && d[p] != '\r' && d[p] != '\n') item += d[p++];
  if (p < d.size() && d[p] == ',') {
    ++p;
  } else {
    lineEnd();
  }
  const std::size_t first = item.find_first_not_of('\t');
  item.erase(0, first == std::string::npos ? item.size() : first);
  while (!item.empty() && IsBlank(item.back())) item.pop_back();
  return item;
}

void SetFileCalls(const FileCalls& c) {
  calls = c;
}

FileCalls SystemFileCalls() {
  return {SysOpen, SysPread, SysPwrite, SysFsync, SysClose};
}

}  // namespace platform
