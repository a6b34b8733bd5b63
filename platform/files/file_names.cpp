// Case-blind file names: the entry of the current folder a name reaches, kept while the folder
// shows it still holds.
#include "platform/files/file_names.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/files/file_seam.h"

namespace platform {
namespace {

// The resolved names kept; the programs ask for a handful.
constexpr std::size_t kResolvedNamesKept = 8;
// How long before a scan a folder's last change must lie for the scan to be known to have seen
// it: folder times are kept to the second or two on some file systems, so a change in the same
// second after the scan may leave the time as it was.
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

// A case-blind file name as ResolveFileName last resolved it, with what shows it still holds.
struct ResolvedName {
  std::string name;            // as asked for
  std::string path;            // the entry it reached, or the name as given when none matched
  bool found = false;          // an entry matched
  FileIdentity entry;          // that entry itself, links not followed
  FileIdentity folder;         // the current folder it was resolved in
  timespec folderChanged{};    // the folder's last change then
  bool folderSettled = false;  // that change was long enough before the scan to tell it apart
};

// The few names resolved, newest last; ForgetResolvedNames empties it.
std::vector<ResolvedName> resolvedNames;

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
  if (Calls().stat(".", &folder) != 0 || IdentityOf(folder) != resolved.folder) return false;
  if (!resolved.found) {
    return resolved.folderSettled &&
           Nanoseconds(folder.st_mtim) == Nanoseconds(resolved.folderChanged);
  }
  struct stat entry {};
  return Calls().lstat(resolved.path.c_str(), &entry) == 0 && IdentityOf(entry) == resolved.entry;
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
  const bool folderKnown = Calls().stat(".", &folder) == 0;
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
  resolved.found = !best.empty() && Calls().lstat(best.c_str(), &entry) == 0;
  resolved.entry = IdentityOf(entry);
  if (folderKnown) {
    resolved.folder = IdentityOf(folder);
    resolved.folderChanged = folder.st_mtim;
    resolved.folderSettled = Nanoseconds(now) - Nanoseconds(folder.st_mtim) >= kSettledNanoseconds;
  }
  return resolved;
}

}  // namespace

std::string ResolveFileName(std::string_view name) {
  std::vector<ResolvedName>& kept = resolvedNames;
  for (ResolvedName& resolved : kept) {
    if (resolved.name != name) continue;
    if (!StillResolved(resolved)) resolved = ScanFolder(name);
    return resolved.path;
  }
  if (kept.size() >= kResolvedNamesKept) kept.erase(kept.begin());
  kept.push_back(ScanFolder(name));
  return kept.back().path;
}

std::string DataFilePath(std::string_view name) {
  std::string folder = ".";
  if (char* path = ::getcwd(nullptr, 0)) {
    folder = path;
    std::free(path);
  }
  return (folder == "/" ? "" : folder) + "/" + ResolveFileName(name);
}

void ForgetResolvedNames() {
  resolvedNames.clear();
}

}  // namespace platform
