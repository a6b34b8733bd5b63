// Shared pieces of the fuzz targets: a private working folder on a memory-backed file system,
// and file writes without the per-write disk flush, which would dominate every run.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/file_seam.h"

namespace fuzz_support {

// Changes once into a fresh temporary folder (in /dev/shm where it exists) and keeps it.
inline void EnterWorkFolder() {
  static bool entered = false;
  if (entered) return;
  std::string pattern =
      access("/dev/shm", W_OK) == 0 ? "/dev/shm/kvq-fuzz-XXXXXX" : "/tmp/kvq-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("fuzz work folder");
    std::abort();
  }
  // The change journal of the edits goes into the same folder.
  setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
  entered = true;
}

inline int NoSync(int) {
  return 0;
}

// The real file calls, with fsync left out: the fuzzers check what reaches the file, not when.
inline void UseFastFileCalls() {
  platform::FileCalls calls = platform::SystemFileCalls();
  calls.fsync = NoSync;
  platform::SetFileCalls(calls);
}

inline void WriteWhole(const char* name, std::string_view bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(name);
    std::abort();
  }
  ::close(fd);
}

inline std::string ReadWhole(const char* name) {
  std::string bytes;
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// Stops the run with a message; libFuzzer keeps the input that caused it.
[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz_support
