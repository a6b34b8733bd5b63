// Files in the current directory: case-insensitive names, positioned byte access that opens and
// closes the file for every access, and sequential text items for the description reader.
// Every failure ends the program with the error report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The path a name reaches in the current directory: among the existing entries whose names match
// it without regard to case, the first in byte order; when none exists, the name as given.
std::string ResolveFileName(std::string_view name);

struct ByteFile {
  int fd = -1;
  bool writable = false;
};

// Opens for byte access, creating a missing file empty. A file that can only be read still opens.
ByteFile OpenByteFile(std::string_view name);
// The byte at a 0-based offset; at or past the end of the file it is 0.
std::uint8_t ReadByteAt(ByteFile& file, std::int64_t offset);
// Writes one byte at a 0-based offset (a gap reads as zeros) and returns once it is on the disk.
void WriteByteAt(ByteFile& file, std::int64_t offset, std::uint8_t value);
std::int64_t ByteFileLength(ByteFile& file);
void CloseByteFile(ByteFile& file);

// A text file read item by item.
struct TextFile {
  std::string data;
  std::size_t position = 0;
};

// Reads the whole file; "File not found" when it does not exist.
TextFile OpenTextFile(std::string_view name);
// The next item: blanks before it skipped; a quoted item runs to the closing quote; any other item
// runs to a comma or a line end (CR, CR LF, or a lone LF), with leading tabs and trailing blanks
// removed; an empty line is an empty item. "Input past end of file" when no item is left.
std::string ReadTextItem(TextFile& file);

// The system calls behind the byte access, replaceable so that tests can make them fail.
struct FileCalls {
  int (*open)(const char* path, int flags, int mode);
  long (*pread)(int fd, void* buffer, unsigned long count, long offset);
  long (*pwrite)(int fd, const void* buffer, unsigned long count, long offset);
  int (*fsync)(int fd);
  int (*close)(int fd);
};
void SetFileCalls(const FileCalls& calls);
FileCalls SystemFileCalls();

// The message of the error report for a system error number.
std::string_view FileErrorMessage(int error);

}  // namespace platform
