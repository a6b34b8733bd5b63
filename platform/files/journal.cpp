#include "platform/files/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/file_seam.h"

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

// The journal folder, opened never through a symbolic link and only when it is this user's.
// openToOthers: other users (its group or anyone) may write it, so a journal in it may have been
// put there or replaced by one of them.
struct Folder {
  FileHandle fd;
  bool openToOthers = false;
};

// Opens the journal folder. With create, a missing folder is made. Returns no handle with reason
// set (empty when it is missing and not to be made).
Folder OpenFolder(const JournalFolder& folder, bool create, std::string& reason) {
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
  const bool openToOthers = (info.st_mode & 022) != 0;
  // Read rights of others are taken away at once; write rights only once no journal is left
  // that they could have touched (JournalInFolder), so that the distrust lasts until then.
  if ((info.st_mode & 077) != 0 && !openToOthers && create) ::fchmod(fd.Get(), 0700);
  return {std::move(fd), openToOthers};
}

// Why a journal file (as lstat or fstat on its descriptor sees it) is not used: only a regular
// file of this user with mode 0600 and one link is, since another user, a link or a device in its
// place could feed --undo entries or take lines meant for the journal. Empty when it is sound.
std::string Untrusted(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "a symbolic link is not followed";
  if (!S_ISREG(info.st_mode)) return "not a regular file; remove it";
  if (info.st_uid != ::geteuid()) return "owned by another user; remove it";
  if (info.st_nlink != 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%llu hard links, not 1; remove it",
                  static_cast<unsigned long long>(info.st_nlink));
    return text;
  }
  if ((info.st_mode & 07777) != 0600) {
    char text[48];
    std::snprintf(text, sizeof text, "mode %04o, not 0600; remove it",
                  static_cast<unsigned>(info.st_mode & 07777));
    return text;
  }
  return "";
}

// Looks at the journal's entry in the folder without opening it. Returns false with reason set
// when it must not be opened; exists tells whether something is there. In a folder others could
// write, any journal is refused until the user removes it; once none is there, the folder is made
// 0700 again (with allowRepair) and a new journal can start.
bool JournalInFolder(Folder& folder, const std::string& name, const std::string& where,
                     bool allowRepair, bool& exists, std::string& reason) {
  struct stat named {};
  exists = ::fstatat(folder.fd.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) {
    reason = Reason(where, errno);
    return false;
  }
  if (exists && folder.openToOthers) {
    // Short enough to be read whole after a change message on row 22.
    reason = where + ": folder writable by others; remove it";
    return false;
  }
  if (folder.openToOthers && allowRepair) {
    if (::fchmod(folder.fd.Get(), 0700) != 0) {
      reason = Reason(where, errno);
      return false;
    }
    folder.openToOthers = false;
  }
  const std::string why = exists ? Untrusted(named) : "";
  if (why.empty()) return true;
  reason = where + ": " + why;
  return false;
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

// Creates name in the folder as a new file of mode 0600 (whatever the umask), never opening one
// that is there: a link or a file planted under the name makes it fail with EEXIST.
int CreateNew(int folder, const std::string& name, int flags) {
  const int fd = RetryInterrupted([&] {
    return ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, 0600);
  });
  if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlinkat(folder, name.c_str(), 0);
    errno = error;
    return -1;
  }
  return fd;
}

// Cuts the journal back to its newest kJournalKeep lines once it holds more than twice as many:
// the kept lines go to a new file that replaces the old one whole, and the folder is synced so
// that the replacement is on the disk. Runs under the lock; a failure keeps the old file as it is.
void CutBack(int folder, const std::string& name, int fd, std::int64_t size, std::size_t lineSize) {
  const auto bound = static_cast<std::int64_t>(2 * kJournalKeep * lineSize);
  if (size <= std::max(kTrimThreshold, bound)) return;
  std::string error;
  std::vector<std::string> lines = ReadLines(fd, size, error);
  if (!error.empty() || lines.size() <= 2 * kJournalKeep) return;
  const std::string fresh = name + ".new";
  // One left by a crash is only unlinked, never opened: unlinking a link leaves what it links to
  // as it is.
  ::unlinkat(folder, fresh.c_str(), 0);
  const FileHandle out(CreateNew(folder, fresh, O_WRONLY));
  if (!out.IsOpen()) return;
  std::string text;
  for (std::size_t k = lines.size() - kJournalKeep; k < lines.size(); ++k) text += lines[k] + "\n";
  if (!WriteAll(out.Get(), text) || Calls().fsync(out.Get()) != 0) {
    ::unlinkat(folder, fresh.c_str(), 0);
    return;
  }
  if (::renameat(folder, fresh.c_str(), folder, name.c_str()) == 0) Calls().fsync(folder);
}

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Why the journal open on fd is not used ("PATH: why"), with info filled by fstat; empty when it
// is sound. The entry may have been swapped since it was looked at by name.
std::string UntrustedOpen(int fd, const std::string& where, struct stat& info) {
  if (RetryInterrupted([&] { return Calls().fstat(fd, &info); }) != 0) return Reason(where, errno);
  const std::string why = Untrusted(info);
  return why.empty() ? "" : where + ": " + why;
}

// Opens the journal for appending, creating it when it is missing, and locks it; info is the
// open file's. Another run may create the file at the same time, or replace it while cutting it
// back: the lock is taken on the file that is still in place. A file that fails the checks is
// not locked, so that no one else's lock can hold the program up. No handle with reason set
// when it cannot be used.
FileHandle OpenLocked(Folder& folder, const std::string& name, const std::string& where,
                      struct stat& info, bool& created, std::string& reason) {
  for (int attempt = 0; attempt <= kOpenRetries; ++attempt) {
    bool exists = false;
    if (!JournalInFolder(folder, name, where, true, exists, reason)) return {};
    created = !exists;
    FileHandle file(created ? CreateNew(folder.fd.Get(), name, O_RDWR | O_APPEND)
                            : RetryInterrupted([&] {
                                return ::openat(folder.fd.Get(), name.c_str(),
                                                O_RDWR | O_APPEND | O_NOFOLLOW | kOpenFlags);
                              }));
    if (!file.IsOpen() && errno == (created ? EEXIST : ENOENT)) continue;
    if (!file.IsOpen()) {
      reason = errno == ELOOP ? where + ": a symbolic link is not followed" : Reason(where, errno);
      return {};
    }
    reason = UntrustedOpen(file.Get(), where, info);
    if (!reason.empty()) return {};
    if (RetryInterrupted([&] { return ::flock(file.Get(), LOCK_EX); }) != 0 ||
        RetryInterrupted([&] { return Calls().fstat(file.Get(), &info); }) != 0) {
      reason = Reason(where, errno);
      return {};
    }
    struct stat named {};
    if (::fstatat(folder.fd.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        IdentityOf(info) != IdentityOf(named)) {
      continue;
    }
    // Looked at again under the lock: a link made meanwhile shows only now.
    const std::string why = Untrusted(info);
    if (why.empty()) return file;
    reason.assign(where).append(": ").append(why);
    return {};
  }
  reason = where + ": it keeps being replaced";
  return {};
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
  Folder folder = OpenFolder(found, true, reason);
  if (!folder.fd.IsOpen()) return reason;
  const std::string name(journalName);
  const std::string where = found.path + "/" + name;
  struct stat info {};
  bool created = false;
  const FileHandle file = OpenLocked(folder, name, where, info, created, reason);
  if (!file.IsOpen()) return reason;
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
  // A new file's name is on the disk only once its folder is synced.
  if (created && RetryInterrupted([&] { return Calls().fsync(folder.fd.Get()); }) != 0) {
    return Reason(found.path, errno);
  }
  CutBack(folder.fd.Get(), name, file.Get(), info.st_size + static_cast<std::int64_t>(text.size()),
          text.size());
  return "";
}

JournalRead ReadJournal(std::string_view journalName) {
  JournalRead read;
  const JournalFolder found = FindJournalFolder();
  Folder folder = OpenFolder(found, false, read.error);
  if (!folder.fd.IsOpen()) return read;
  const std::string name(journalName);
  const std::string where = found.path + "/" + name;
  bool exists = false;
  if (!JournalInFolder(folder, name, where, false, exists, read.error) || !exists) return read;
  const FileHandle file(RetryInterrupted(
      [&] { return ::openat(folder.fd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags); }));
  if (!file.IsOpen()) {
    if (errno != ENOENT) read.error = Reason(where, errno);
    return read;
  }
  struct stat info {};
  read.error = UntrustedOpen(file.Get(), where, info);
  if (!read.error.empty()) return read;
  if (RetryInterrupted([&] { return ::flock(file.Get(), LOCK_SH); }) != 0) {
    read.error = Reason(where, errno);
    return read;
  }
  read.lines = ReadLines(file.Get(), static_cast<std::int64_t>(info.st_size), read.error);
  return read;
}

}  // namespace platform
