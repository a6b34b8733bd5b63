// Files in the current directory: case-insensitive names, positioned byte access that opens and
// closes the file for every access, and sequential text items for the description reader.
// Only regular files are opened (symlinks followed): a name is checked to reach one before it is
// opened, so that no device or FIFO is ever opened, and the open descriptor is checked again.
// Anything else, and every other failure, ends the program with the error report.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path a name reaches in the current directory: among the existing entries whose names match
// it without regard to case, the first in byte order; when none exists, the name as given.
// The folder is read once per name: later calls give the same entry while it is still there
// under that name (the same entry, links not followed, in the same folder), and a name that
// matched nothing while the folder has not changed; only otherwise is the folder read again.
std::string ResolveFileName(std::string_view name);
// Back to the state a program starts in: the next ResolveFileName of any name reads the folder.
void ForgetResolvedNames();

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

struct ByteFile {
  FileHandle handle;
  std::string path;  // the name as resolved when it was opened, named by its reports
  bool writable = false;
  FileIdentity identity;  // of the file opened
  int writeError = 0;     // why it opened for reading only (errno), or 0
};

// -R: from now on OpenByteFile opens for reading only and creates nothing; a missing file reads
// as an empty one (no handle, length 0).
void SetReadOnlyData(bool readOnly);
bool ReadOnlyData();

// Opens a regular file for byte access. A missing file is created empty, as a new file of the
// current folder only (a dangling symlink is refused, nothing is created through it). A file that
// can only be read still opens. Anything that is not a regular file is "Path/File access error".
ByteFile OpenByteFile(std::string_view name);
// The byte at a 0-based offset; at or past the end of the file it is 0.
std::uint8_t ReadByteAt(ByteFile& file, std::int64_t offset);
// Fills buffer from a 0-based offset; returns how many bytes the file held there (fewer than the
// buffer's size only at the end of the file). The rest of the buffer is left as it was.
std::size_t ReadBlockAt(ByteFile& file, std::int64_t offset, std::span<std::uint8_t> buffer);
std::int64_t ByteFileLength(ByteFile& file);
void CloseByteFile(ByteFile& file);

// The longest text item kept; the rest of a longer item is read past and dropped.
constexpr std::size_t kTextItemLimit = 32767;

// The largest text file read: 64 MiB. A larger one is refused when it is opened, and one that
// grows past it while it is read is refused there.
constexpr std::int64_t kTextFileLimit = std::int64_t{64} << 20;

// A regular text file read item by item through a buffer of fixed size, so that memory does not
// grow with the file.
struct TextFile {
  FileHandle handle;
  std::string path;          // the name as resolved when it was opened, named by its reports
  std::vector<char> buffer;  // of a fixed size, set when the file is opened
  std::size_t position = 0;  // of the next character in buffer
  std::size_t filled = 0;    // characters in buffer
  bool ended = false;        // the file has no characters beyond buffer
  std::int64_t taken = 0;    // bytes read from the file so far
  int line = 1;              // the line of the next character: CR LF, a lone CR or LF end one
  int last = 0;              // the character consumed before it
  int itemLine = 0;          // the line on which the item ReadTextItem returned last begins
  bool itemQuoted = false;   // that item began with a double quote
  bool itemOpen = false;     // it did, and the file ended before its closing quote
};

// Opens a text file; "File not found" when it does not exist, "Path/File access error" when it
// is not a regular file or holds more than kTextFileLimit bytes (the reason names both sizes).
TextFile OpenTextFile(std::string_view name);
// The next item: blanks before it skipped; a quoted item runs to the closing quote; any other item
// runs to a comma or a line end (CR, CR LF, or a lone LF), with leading tabs and trailing blanks
// removed; an empty line is an empty item. At most kTextItemLimit characters are kept. "Input past
// end of file" when no item is left.
std::string ReadTextItem(TextFile& file);
// Whether anything but blanks and line ends is left to read.
bool TextLeftToRead(TextFile& file);
void CloseTextFile(TextFile& file);

// The system calls behind the file access, replaceable so that tests can make them fail.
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

// What the file layer can tell about a data file without opening it for writing, for display.
// None of it ends the program or creates a file: a failure is one more fact to show.
struct FileFacts {
  std::string Path;        // the name as resolved in the current directory (ResolveFileName)
  bool Found = false;      // an entry of that name exists
  bool Regular = false;    // and it is a regular file
  std::int64_t Size = 0;   // its length in bytes; 0 unless Regular
  bool Writable = false;   // this user may write it (a read-only file system counts as not)
  bool Readable = false;   // this user may read it
  bool Creatable = false;  // not Found, and this user may create it in the current directory
};
FileFacts FileFactsOf(std::string_view name);
// FileFactsOf as last looked up for name, without a look at the file system: looked up again
// for another name and after ForgetFileFacts; once a second has passed on the platform's clock
// since the last look, the entry the name was last resolved to is looked at again (so that
// another program's change shows within a second), without reading the folder.
const FileFacts& KeptFileFactsOf(std::string_view name);
// The next KeptFileFactsOf looks again: called where the facts may have changed or are drawn
// anew (a data file opened for a load, a byte written, the terminal resized).
void ForgetFileFacts();

// The byte at a 0-based offset of the regular file the name resolves to: 0 at or past its end,
// as every read of the editor gives; nothing when it is missing, not a regular file or unreadable.
// Opens and closes the file for this one read.
std::optional<std::uint8_t> PeekByteAt(std::string_view name, std::int64_t offset);

// The message of the error report for a system error number.
std::string_view FileErrorMessage(int error);

}  // namespace platform
