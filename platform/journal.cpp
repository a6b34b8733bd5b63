#include "platform/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_seam.h"

namespace platform {
namespace {

constexpr char kFolderName[] = "kvq-editors";
// A journal is looked at for cutting back only past this size (and past twice the bound's worth
// of lines as long as the one just written), so that the look is rare.
constexpr std::int64_t kTrimThreshold = 4LL * 1024 * 1024;
constexpr int kOpenRetries = 5;

std::string Reason(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// Makes each missing folder of path (absolute) with mode 0700.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
}

// Opens the journal folder, never through a symbolic link, and only when it is this user's.
// With create, a missing folder is made. Returns no handle with reason set (empty when it is
// missing and not to be made).
FileHandle OpenFolder(const JournalFolder& folder, bool create, std::string& reason) {
  if (folder.path.empty()) {
    reason = folder.reason;
    return {};
  }
  constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;
  FileHandle fd(OpenRetrying(folder.path, kFolderFlags));
  // The folders are made only when missing: the usual append costs no mkdir.
  if (!fd.IsOpen() && errno == ENOENT && create) {
    MakeFolders(folder.path);
    fd = FileHandle(OpenRetrying(folder.path, kFolderFlags));
  }
  if (!fd.IsOpen()) {
    const int error = errno;
    if (error != ENOENT || create) {
      struct stat link {};
      const bool isLink = ::lstat(folder.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      reason = isLink || error == ELOOP ? folder.path + ": a symbolic link is not followed"
                                        : Reason(folder.path, error);
    }
    return {};
  }
  struct stat info {};
  if (RetryInterrupted([&] { return Calls().fstat(fd.Get(), &info); }) != 0 ||
      info.st_uid != ::geteuid()) {
    reason = folder.path + ": the folder belongs to another user";
    return {};
  }
  if ((info.st_mode & 077) != 0 && create) ::fchmod(fd.Get(), 0700);
  return fd;
}

// Writes all of text at the end of fd; false with errno set when the system refused some.
bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const long put =
        RetryInterrupted([&] { return Calls().write(fd, text.data() + done, text.size() - done); });
    if (put < 0) return false;
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// The complete lines of the last kJournalReadLimit bytes of fd (size bytes long).
std::vector<std::string> ReadLines(int fd, std::int64_t size, std::string& error) {
  const std::int64_t start = std::max<std::int64_t>(0, size - kJournalReadLimit);
  std::string text(static_cast<std::size_t>(size - start), '\0');
  // Read in place: a journal near its read limit is not held twice.
  const long got =
      ReadRetrying(fd, start, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
  if (got < 0) {
    error = std::strerror(errno);
    return {};
  }
  text.resize(static_cast<std::size_t>(got));
  std::vector<std::string> lines;
  std::size_t from = 0;
  // A read that starts inside the file starts inside a line: that part is dropped.
  if (start > 0) from = text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.emplace_back(text, from, end - from);
  }
  // A last line without its line end was cut short by a crash: it is no entry.
  return lines;
}

// Cuts the journal back to its newest kJournalKeep lines once it holds more than twice as many:
// the kept lines go to a new file that replaces the old one whole. Runs under the lock; a failure
// keeps the old file as it is.
void CutBack(int folder, const std::string& name, int fd, std::int64_t size, std::size_t lineSize) {
  const auto bound = static_cast<std::int64_t>(2 * kJournalKeep * lineSize);
  if (size <= std::max(kTrimThreshold, bound)) return;
  std::string error;
  std::vector<std::string> lines = ReadLines(fd, size, error);
  if (!error.empty() || lines.size() <= 2 * kJournalKeep) return;
  const std::string fresh = name + ".new";
  const FileHandle out(RetryInterrupted([&] {
    return ::openat(folder, fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | kOpenFlags,
                    0600);
  }));
  if (!out.IsOpen()) return;
  std::string text;
  for (std::size_t k = lines.size() - kJournalKeep; k < lines.size(); ++k) text += lines[k] + "\n";
  if (!WriteAll(out.Get(), text) || Calls().fsync(out.Get()) != 0) {
    ::unlinkat(folder, fresh.c_str(), 0);
    return;
  }
  if (::renameat(folder, fresh.c_str(), folder, name.c_str()) == 0) ::fsync(folder);
}

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

JournalFolder FindJournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return {std::string(state) + "/" + kFolderName, ""};
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return {std::string(home) + "/.local/state/" + kFolderName, ""};
  }
  return {"", "no HOME folder is set"};
}

std::string JournalFileName(std::string_view dataPath) {
  const std::size_t slash = dataPath.rfind('/');
  std::string last(slash == std::string_view::npos ? dataPath : dataPath.substr(slash + 1));
  // The name part is only for people looking at the folder: bytes other than letters, digits,
  // dots and dashes become "_".
  for (char& c : last) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-';
    if (!plain) c = '_';
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(dataPath)));
  return last.substr(0, 64) + "-" + hash + ".journal";
}

std::string AppendJournalLine(std::string_view journalName, std::string_view line) {
  const JournalFolder found = FindJournalFolder();
  std::string reason;
  const FileHandle folder = OpenFolder(found, true, reason);
  if (!folder.IsOpen()) return reason;
  const std::string name(journalName);
  const std::string where = found.path + "/" + name;
  FileHandle file;
  struct stat info {};
  // Another run may replace the file while cutting it back: the lock is taken on the file that
  // is still in place.
  for (int attempt = 0;; ++attempt) {
    file = FileHandle(RetryInterrupted([&] {
      return ::openat(folder.Get(), name.c_str(),
                      O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | kOpenFlags, 0600);
    }));
    if (!file.IsOpen()) {
      return errno == ELOOP ? where + ": a symbolic link is not followed" : Reason(where, errno);
    }
    if (RetryInterrupted([&] { return ::flock(file.Get(), LOCK_EX); }) != 0) {
      return Reason(where, errno);
    }
    struct stat named {};
    if (RetryInterrupted([&] { return Calls().fstat(file.Get(), &info); }) != 0) {
      return Reason(where, errno);
    }
    if (::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        IdentityOf(info) == IdentityOf(named)) {
      break;
    }
    if (attempt == kOpenRetries) return where + ": it keeps being replaced";
  }
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return where + ": not a regular file of this user";
  }
  const std::string text = std::string(line) + "\n";
  if (!WriteAll(file.Get(), text)) {
    const int error = errno;
    // A line cut short is taken off again, so that the next one starts on a line of its own.
    const int cut = ::ftruncate(file.Get(), info.st_size);
    static_cast<void>(cut);
    return Reason(where, error);
  }
  if (RetryInterrupted([&] { return Calls().fsync(file.Get()); }) != 0) {
    return Reason(where, errno);
  }
  CutBack(folder.Get(), name, file.Get(), info.st_size + static_cast<std::int64_t>(text.size()),
          text.size());
  return "";
}

JournalRead ReadJournal(std::string_view journalName) {
  JournalRead read;
  const JournalFolder found = FindJournalFolder();
  const FileHandle folder = OpenFolder(found, false, read.error);
  if (!folder.IsOpen()) return read;
  const std::string name(journalName);
  const std::string where = found.path + "/" + name;
  const FileHandle file(RetryInterrupted(
      [&] { return ::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags); }));
  if (!file.IsOpen()) {
    if (errno != ENOENT) read.error = Reason(where, errno);
    return read;
  }
  if (RetryInterrupted([&] { return ::flock(file.Get(), LOCK_SH); }) != 0) {
    read.error = where + ": not a regular file";
    return read;
  }
  const FileLook look = LookAtOpen(file.Get());
  if (!look.regular) {
    read.error = where + ": not a regular file";
    return read;
  }
  read.lines = ReadLines(file.Get(), look.size, read.error);
  return read;
}

std::string DataFilePath(std::string_view name) {
  std::string folder = ".";
  if (char* path = ::getcwd(nullptr, 0)) {
    folder = path;
    std::free(path);
  }
  return (folder == "/" ? "" : folder) + "/" + ResolveFileName(name);
}

DataByte ReadDataByte(std::string_view name, std::int64_t offset) {
  DataByte byte;
  const PeekedByte peeked = PeekIdentifiedByteAt(name, offset);
  if (peeked.error != 0) {
    if (peeked.error != ENOENT) byte.error = std::strerror(peeked.error);
    return byte;
  }
  byte.found = true;
  byte.identity = peeked.identity;
  byte.value = peeked.value;
  return byte;
}

}  // namespace platform
