#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/program.h"
#include "platform/state.h"

namespace platform {
namespace {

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
  kStepCloseText = 0x0068,
  kStepItem = 0x0070,
};

// Text is read in blocks of this size; it is all the memory a text file takes.
constexpr std::size_t kTextBufferSize = 65536;
constexpr int kEndOfText = -1;

// Every open: O_NOCTTY so that a terminal is never taken as the controlling one; O_NONBLOCK so
// that open() never waits on a FIFO or a device swapped in after the check before it (fstat
// refuses it then). On a regular file neither changes anything.
constexpr int kOpenFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// The resolved names kept; the programs ask for a handful.
constexpr std::size_t kResolvedNamesKept = 8;
// How long before a scan a folder's last change must lie for the scan to be known to have seen
// it: folder times are kept to the second or two on some file systems, so a change in the same
// second after the scan may leave the time as it was.
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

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
FileCalls& calls = platformState.fileCalls;

// Repeats a system call that a signal interrupted before it did anything. close is never passed
// here: the descriptor is gone after it even when it reports EINTR.
template <class Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// The file the layer works on, named in the line on standard error after a report.
std::string& activePath = platformState.run.fileAtWork;

// Ends with the report for error; reason says why in words where the system's text for error
// would not (a FIFO refused as an access error, say).
[[noreturn]] void FailWith(int error, FileStep step, const char* reason = nullptr) {
  Fail(FileErrorMessage(error), kFileSegment, step,
       {activePath, reason != nullptr ? reason : std::strerror(error)});
}

// Closes the file before the report, so that none stays open while the report waits for a key.
[[noreturn]] void FailClosing(FileHandle& handle, int error, FileStep step,
                              const char* reason = nullptr) {
  handle = FileHandle{};
  FailWith(error, step, reason);
}

void CloseReporting(FileHandle& handle, FileStep step) {
  if (!handle.IsOpen()) return;
  // The descriptor is gone after close even when it reports EINTR; it is not closed twice.
  if (calls.close(handle.Release()) != 0 && errno != EINTR) FailWith(errno, step);
}

int OpenPath(const std::string& path, int flags, int mode = 0) {
  activePath = path;
  return RetryInterrupted([&] { return calls.open(path.c_str(), flags | kOpenFlags, mode); });
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Before a path is opened: what it reaches (links followed) must be a regular file, since only
// opening a device can rewind a tape, hang up a line or arm a watchdog. Returns false when nothing
// is there (errno ENOENT); a failure to look is reported as step failed, anything but a regular
// file as an access error at step kind.
bool RegularBeforeOpen(const std::string& path, FileStep failed, FileStep kind) {
  activePath = path;
  struct stat info {};
  if (RetryInterrupted([&] { return calls.stat(path.c_str(), &info); }) != 0) {
    if (errno == ENOENT) return false;
    FailWith(errno, failed);
  }
  if (!S_ISREG(info.st_mode)) FailWith(EACCES, kind, "not a regular file");
  return true;
}

// The identity of an open file; anything but a regular file (one put in the path's place after
// it was checked) is refused as an access error.
FileIdentity RegularFileIdentity(FileHandle& handle, FileStep step) {
  struct stat info {};
  if (RetryInterrupted([&] { return calls.fstat(handle.Get(), &info); }) != 0) {
    FailClosing(handle, errno, step);
  }
  if (!S_ISREG(info.st_mode)) FailClosing(handle, EACCES, step, "not a regular file");
  return IdentityOf(info);
}

std::size_t ReadAt(ByteFile& file, std::int64_t offset, std::span<std::uint8_t> buffer,
                   FileStep step) {
  if (offset < 0 || !file.handle.IsOpen()) return 0;  // no handle: a missing file read as empty
  std::size_t done = 0;
  while (done < buffer.size()) {
    const long got = RetryInterrupted([&] {
      return calls.pread(file.handle.Get(), buffer.data() + done, buffer.size() - done,
                         static_cast<long>(offset + static_cast<std::int64_t>(done)));
    });
    if (got < 0) FailClosing(file.handle, errno, step);
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// The next character of a text file without taking it, or kEndOfText; refills the buffer when it
// is used up.
int PeekText(TextFile& file) {
  if (file.position >= file.filled) {
    if (file.ended) return kEndOfText;
    const long got = RetryInterrupted(
        [&] { return calls.read(file.handle.Get(), file.buffer.data(), file.buffer.size()); });
    if (got < 0) FailClosing(file.handle, errno, kStepReadText);
    file.position = 0;
    file.filled = static_cast<std::size_t>(got);
    file.ended = got == 0;
    if (file.ended) return kEndOfText;
  }
  return static_cast<unsigned char>(file.buffer[file.position]);
}

// Consumes the character PeekText gave, counting the lines.
void Advance(TextFile& file) {
  const int c = static_cast<unsigned char>(file.buffer[file.position++]);
  if (c == '\r' || (c == '\n' && file.last != '\r')) ++file.line;
  file.last = c;
}

void SkipBlanks(TextFile& file) {
  while (PeekText(file) == ' ') Advance(file);
}

// Consumes a comma, or else a line end: CR, CR LF, or a lone LF (files saved with Unix line ends).
void SkipSeparator(TextFile& file) {
  const int c = PeekText(file);
  if (c == ',' || c == '\n') {
    Advance(file);
  } else if (c == '\r') {
    Advance(file);
    if (PeekText(file) == '\n') Advance(file);
  }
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

std::int64_t Nanoseconds(const timespec& time) {
  return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// Whether a name resolved before still reaches what it reached then, by a look at the folder
// and at the entry alone: the entry found is still there under its name, or, when nothing
// matched, the folder has not changed since.
bool StillResolved(const ResolvedName& resolved) {
  struct stat folder {};
  if (calls.stat(".", &folder) != 0 || IdentityOf(folder) != resolved.folder) return false;
  if (!resolved.found) {
    return resolved.folderSettled &&
           Nanoseconds(folder.st_mtim) == Nanoseconds(resolved.folderChanged);
  }
  struct stat entry {};
  return calls.lstat(resolved.path.c_str(), &entry) == 0 && IdentityOf(entry) == resolved.entry;
}

// Reads the whole folder for the entries that match name.
ResolvedName ScanFolder(std::string_view name) {
  ResolvedName resolved;
  resolved.name = std::string(name);
  // The clock and the folder are looked at before the folder is read, so that a change made
  // during the reading shows as a later time.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  struct stat folder {};
  const bool folderKnown = calls.stat(".", &folder) == 0;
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
  resolved.path = best.empty() ? resolved.name : best;
  struct stat entry {};
  resolved.found = !best.empty() && calls.lstat(best.c_str(), &entry) == 0;
  resolved.entry = IdentityOf(entry);
  if (folderKnown) {
    resolved.folder = IdentityOf(folder);
    resolved.folderChanged = folder.st_mtim;
    resolved.folderSettled = Nanoseconds(now) - Nanoseconds(folder.st_mtim) >= kSettledNanoseconds;
  }
  return resolved;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) calls.close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) calls.close(fd_);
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

std::string ResolveFileName(std::string_view name) {
  std::vector<ResolvedName>& kept = platformState.run.resolvedNames;
  for (ResolvedName& resolved : kept) {
    if (resolved.name != name) continue;
    if (!StillResolved(resolved)) resolved = ScanFolder(name);
    return resolved.path;
  }
  if (kept.size() >= kResolvedNamesKept) kept.erase(kept.begin());
  kept.push_back(ScanFolder(name));
  return kept.back().path;
}

void SetReadOnlyData(bool readOnly) {
  platformState.run.readOnlyData = readOnly;
}

bool ReadOnlyData() {
  return platformState.run.readOnlyData;
}

ByteFile OpenByteFile(std::string_view name) {
  const std::string path = ResolveFileName(name);
  ByteFile file;
  const bool exists = RegularBeforeOpen(path, kStepOpenByte, kStepKind);
  if (ReadOnlyData()) {
    if (!exists) return file;  // reads as empty; nothing is created
    const int fd = OpenPath(path, O_RDONLY);
    if (fd < 0 && errno == ENOENT) return file;
    if (fd < 0) FailWith(errno, kStepOpenByte);
    file.handle = FileHandle(fd);
    file.identity = RegularFileIdentity(file.handle, kStepKind);
    return file;
  }
  int fd = exists ? OpenPath(path, O_RDWR) : -1;
  file.writable = fd >= 0;
  if (fd < 0 && (!exists || errno == ENOENT)) {
    // Nothing is there, or a symlink that leads nowhere: only a new file of this folder is made,
    // never one at a link's target. A link in the way fails with EEXIST.
    fd = OpenPath(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST) {
      FailWith(EACCES, kStepCreate, "a symbolic link that leads nowhere is in its place");
    }
    if (fd < 0) FailWith(errno, kStepCreate);
    NoteCreatedFile(path);
    file.writable = true;
  } else if (fd < 0) {
    // A file that may only be read still serves reads; writing to it fails later.
    file.writeError = errno;
    fd = OpenPath(path, O_RDONLY);
    if (fd < 0) FailWith(errno, kStepOpenByte);
  }
  file.handle = FileHandle(fd);
  file.identity = RegularFileIdentity(file.handle, kStepKind);
  return file;
}

ByteFile OpenLoadedByteFile(std::string_view name, const FileIdentity& loaded) {
  const std::string path = ResolveFileName(name);
  // A missing file is not the one loaded, whatever might be created in its place.
  const char* gone = "it is gone since it was read";
  if (!RegularBeforeOpen(path, kStepOpenLoaded, kStepOpenLoaded)) {
    FailWith(EACCES, kStepOpenLoaded, gone);
  }
  const int fd = OpenPath(path, O_RDWR);
  if (fd < 0 && errno == ENOENT) FailWith(EACCES, kStepOpenLoaded, gone);
  if (fd < 0) FailWith(errno, kStepOpenLoaded);
  ByteFile file;
  file.handle = FileHandle(fd);
  file.writable = true;
  file.identity = RegularFileIdentity(file.handle, kStepOpenLoaded);
  if (loaded == FileIdentity{} || file.identity != loaded) {
    FailClosing(file.handle, EACCES, kStepIdentity,
                "another file is in its place since it was read");
  }
  return file;
}

std::uint8_t ReadByteAt(ByteFile& file, std::int64_t offset) {
  std::uint8_t byte = 0;
  return ReadAt(file, offset, {&byte, 1}, kStepRead) == 1 ? byte : 0;
}

std::size_t ReadBlockAt(ByteFile& file, std::int64_t offset, std::span<std::uint8_t> buffer) {
  return ReadAt(file, offset, buffer, kStepReadBlock);
}

void WriteByteAt(ByteFile& file, std::int64_t offset, std::uint8_t value) {
  if (!file.writable || offset < 0) {
    FailClosing(file.handle, EACCES, kStepWrite, "it can only be read");
  }
  BeginCritical();  // a signal waits until the byte is written and synced
  const long put = RetryInterrupted(
      [&] { return calls.pwrite(file.handle.Get(), &value, 1, static_cast<long>(offset)); });
  if (put < 0) FailClosing(file.handle, errno, kStepWrite);
  if (put != 1) FailClosing(file.handle, ENOSPC, kStepWrite, "nothing was written");
  const int synced = RetryInterrupted([&] { return calls.fsync(file.handle.Get()); });
  EndCritical();
  if (synced < 0) FailClosing(file.handle, errno, kStepSync);
}

void CheckByteAt(ByteFile& file, std::int64_t offset, std::uint8_t expected) {
  const std::uint8_t found = ReadByteAt(file, offset);
  if (found == expected) return;
  char reason[128];
  std::snprintf(reason, sizeof reason,
                "it changed since the record was read: the byte at 0x%04llX holds %02X, the "
                "screen shows %02X",
                static_cast<unsigned long long>(offset), static_cast<unsigned>(found),
                static_cast<unsigned>(expected));
  FailClosing(file.handle, EACCES, kStepChanged, reason);
}

std::int64_t ByteFileLength(ByteFile& file) {
  if (!file.handle.IsOpen()) return 0;
  struct stat info {};
  if (RetryInterrupted([&] { return calls.fstat(file.handle.Get(), &info); }) != 0) {
    FailClosing(file.handle, errno, kStepLength);
  }
  return static_cast<std::int64_t>(info.st_size);
}

void CloseByteFile(ByteFile& file) {
  CloseReporting(file.handle, kStepClose);
}

TextFile OpenTextFile(std::string_view name) {
  const std::string path = ResolveFileName(name);
  if (!RegularBeforeOpen(path, kStepOpenText, kStepTextKind)) FailWith(ENOENT, kStepOpenText);
  const int fd = OpenPath(path, O_RDONLY);
  if (fd < 0) FailWith(errno, kStepOpenText);
  TextFile file;
  file.handle = FileHandle(fd);
  RegularFileIdentity(file.handle, kStepTextKind);
  file.buffer.resize(kTextBufferSize);
  return file;
}

std::string ReadTextItem(TextFile& file) {
  SkipBlanks(file);
  if (PeekText(file) == kEndOfText) {
    file.handle = FileHandle{};
    Fail("Input past end of file", kFileSegment, kStepItem,
         {activePath, "it ends where another item is expected"});
  }
  file.itemLine = file.line;
  std::string item;
  // Characters beyond the limit are read past and dropped.
  auto keep = [&item](int c) {
    if (item.size() < kTextItemLimit) item += static_cast<char>(c);
  };
  if (PeekText(file) == '"') {
    Advance(file);
    for (int c; (c = PeekText(file)) != kEndOfText && c != '"'; Advance(file)) keep(c);
    if (PeekText(file) == '"') Advance(file);
    SkipBlanks(file);
    SkipSeparator(file);
    return item;
  }
  // Tabs at the start of an item are not part of it; blanks at its end neither.
  while (PeekText(file) == '\t') Advance(file);
  for (int c; (c = PeekText(file)) != kEndOfText && c != ',' && c != '\r' && c != '\n';
       Advance(file)) {
    keep(c);
  }
  SkipSeparator(file);
  while (!item.empty() && item.back() == ' ') item.pop_back();
  return item;
}

bool TextLeftToRead(TextFile& file) {
  for (int c; (c = PeekText(file)) == ' ' || c == '\t' || c == '\r' || c == '\n';) Advance(file);
  return PeekText(file) != kEndOfText;
}

void CloseTextFile(TextFile& file) {
  CloseReporting(file.handle, kStepCloseText);
}

FileFacts FileFactsOf(std::string_view name) {
  FileFacts facts;
  facts.Path = ResolveFileName(name);
  struct stat info {};
  if (calls.stat(facts.Path.c_str(), &info) != 0) {
    // A read-only file system or a folder this user may not write refuses the new file.
    facts.Creatable = calls.writable(".") == 0;
    return facts;
  }
  facts.Found = true;
  facts.Regular = S_ISREG(info.st_mode);
  if (!facts.Regular) return facts;
  facts.Size = static_cast<std::int64_t>(info.st_size);
  facts.Writable = calls.writable(facts.Path.c_str()) == 0;
  facts.Readable = ::faccessat(AT_FDCWD, facts.Path.c_str(), R_OK, AT_EACCESS) == 0;
  return facts;
}

std::optional<std::uint8_t> PeekByteAt(std::string_view name, std::int64_t offset) {
  if (offset < 0) return std::nullopt;
  const std::string path = ResolveFileName(name);
  // Not through OpenPath: a look for display is not the step a report would name.
  struct stat checked {};
  if (RetryInterrupted([&] { return calls.stat(path.c_str(), &checked); }) != 0 ||
      !S_ISREG(checked.st_mode)) {
    return std::nullopt;
  }
  FileHandle handle(
      RetryInterrupted([&] { return calls.open(path.c_str(), O_RDONLY | kOpenFlags, 0); }));
  if (!handle.IsOpen()) return std::nullopt;
  struct stat info {};
  if (RetryInterrupted([&] { return calls.fstat(handle.Get(), &info); }) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  std::uint8_t value = 0;
  const long got = RetryInterrupted(
      [&] { return calls.pread(handle.Get(), &value, 1, static_cast<long>(offset)); });
  if (got < 0) return std::nullopt;
  return got == 1 ? value : 0;
}

void SetFileCalls(const FileCalls& c) {
  calls = c;
}

FileCalls SystemFileCalls() {
  return kSystemCalls;
}

}  // namespace platform
