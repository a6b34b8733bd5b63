#include "platform/file_facts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/state.h"

namespace platform {
namespace {

int SysStat(const char* path, struct stat* info) {
  return ::stat(path, info);
}
// The effective IDs decide, as they do when the file is opened for the write.
int SysWritable(const char* path) {
  return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}

FactCalls& calls = platformState.factCalls;

}  // namespace

FileFacts FileFactsOf(std::string_view name) {
  FileFacts facts;
  facts.Path = ResolveFileName(name);
  struct stat info {};
  if (calls.stat(facts.Path.c_str(), &info) != 0) return facts;
  facts.Found = true;
  facts.Regular = S_ISREG(info.st_mode);
  if (!facts.Regular) return facts;
  facts.Size = static_cast<std::int64_t>(info.st_size);
  facts.Writable = calls.writable(facts.Path.c_str()) == 0;
  return facts;
}

std::optional<std::uint8_t> PeekByteAt(std::string_view name, std::int64_t offset) {
  if (offset < 0) return std::nullopt;
  const std::string path = ResolveFileName(name);
  int fd;
  // Non-blocking, so that a pipe put in the file's place cannot stall the open.
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  std::optional<std::uint8_t> byte;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    unsigned char value = 0;
    ssize_t got;
    do got = ::pread(fd, &value, 1, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    if (got >= 0) byte = got == 1 ? value : 0;
  }
  ::close(fd);
  return byte;
}

void SetFactCalls(const FactCalls& c) {
  calls = c;
}

FactCalls SystemFactCalls() {
  return {SysStat, SysWritable};
}

}  // namespace platform
