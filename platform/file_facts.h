// What the file layer can tell about a data file without opening it for writing: where its name
// leads, its length, whether this user may write it, and single bytes read for display. None of
// these ends the program or creates a file: a failure is one more fact to show.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FileFacts {
  std::string Path;       // the name as resolved in the current directory (ResolveFileName)
  bool Found = false;     // an entry of that name exists
  bool Regular = false;   // and it is a regular file
  std::int64_t Size = 0;  // its length in bytes; 0 unless Regular
  bool Writable = false;  // this user may write it (a read-only file system counts as not)
};

FileFacts FileFactsOf(std::string_view name);

// The byte at a 0-based offset of the regular file the name resolves to: 0 at or past its end,
// as every read of the editor gives; nothing when it is missing, not a regular file or unreadable.
// Opens and closes the file for this one read.
std::optional<std::uint8_t> PeekByteAt(std::string_view name, std::int64_t offset);

// The system calls behind FileFactsOf, replaceable so that tests can make them fail or count them.
struct FactCalls {
  int (*stat)(const char* path, struct stat* info);
  // 0 when this user may write the file; otherwise -1 with errno set.
  int (*writable)(const char* path);
};
void SetFactCalls(const FactCalls& calls);
FactCalls SystemFactCalls();

}  // namespace platform
