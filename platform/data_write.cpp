// The one checked, journaled write of a byte into a data file.
#include "platform/data_write.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/ending_signals.h"
#include "platform/file_seam.h"
#include "platform/journal.h"

namespace platform {
namespace {

// A record is at most this long; a longer one is refused rather than read.
constexpr std::size_t kRecordLimit = 256;

WriteResult Verdict(WriteResult result, WriteVerdict verdict, int error = 0) {
  result.verdict = verdict;
  result.error = error;
  return result;
}

// Whether what is on the disk from the record's base is what the grid shows: as many bytes inside
// the file, each the same.
bool RecordStands(int fd, const ByteWrite& write, int& error) {
  std::array<std::uint8_t, kRecordLimit> disk{};
  const std::size_t length = std::min(write.record.size(), disk.size());
  const long got = ReadRetrying(fd, write.recordBase, std::span(disk).first(length));
  if (got < 0) {
    error = errno;
    return false;
  }
  const auto inside = static_cast<std::size_t>(got);
  return inside == std::min(write.present, length) &&
         std::equal(disk.begin(), disk.begin() + static_cast<std::ptrdiff_t>(inside),
                    write.record.begin());
}

}  // namespace

bool SameFile(const FileIdentity& recorded, std::int64_t taken, const FileIdentity& now) {
  if (recorded.device != now.device || recorded.inode != now.inode) return false;
  if (recorded.birth != 0 && now.birth != 0) return recorded.birth == now.birth;
  // Without a recorded birth time, a file born after the identity was taken is another one.
  return recorded.birth != 0 || now.birth == 0 || taken == 0 || now.birth <= taken;
}

WriteResult WriteCheckedByte(const ByteWrite& write) {
  WriteResult result;
  result.path = ResolveFileName(write.name);
  result.step = kStepOpenLoaded;  // a failure before the byte is written: the open or a check
  if (ReadOnlyData()) return Verdict(result, WriteVerdict::kReadOnly);
  if (write.offset < 0 || write.record.size() > kRecordLimit) {
    return Verdict(result, WriteVerdict::kOutside);
  }
  // Looked at before it is opened, so that no device or FIFO is ever opened, and again after.
  const FileLook before = LookAtPath(result.path);
  if (before.error == ENOENT) return Verdict(result, WriteVerdict::kGone);
  if (before.error != 0) return Verdict(result, WriteVerdict::kFailed, before.error);
  if (!before.regular) return Verdict(result, WriteVerdict::kNotRegular);
  FileHandle fd(OpenRetrying(result.path, O_RDWR));
  if (!fd.IsOpen()) {
    const int error = errno;
    return Verdict(result, error == ENOENT ? WriteVerdict::kGone : WriteVerdict::kFailed, error);
  }
  const FileLook look = LookAtOpen(fd.Get());
  if (look.error != 0) return Verdict(result, WriteVerdict::kFailed, look.error);
  if (!look.regular) return Verdict(result, WriteVerdict::kNotRegular);
  if (!SameFile(write.identity, write.taken, look.identity)) {
    return Verdict(result, WriteVerdict::kOtherFile);
  }
  result.size = look.size;
  if (write.record.empty()) {
    if (write.offset >= look.size) return Verdict(result, WriteVerdict::kOutside);
    std::uint8_t now = 0;
    if (ReadRetrying(fd.Get(), write.offset, {&now, 1}) != 1) {
      return Verdict(result, WriteVerdict::kFailed, errno != 0 ? errno : EIO);
    }
    result.found = now;
    if (now != write.expected) return Verdict(result, WriteVerdict::kChanged);
  } else {
    int error = 0;
    const bool stands = RecordStands(fd.Get(), write, error);
    if (error != 0) return Verdict(result, WriteVerdict::kFailed, error);
    if (!stands) return Verdict(result, WriteVerdict::kChanged);
  }

  // From the journal line until the byte is synced an ending signal waits.
  BeginCritical();
  if (!write.journalLine.empty()) {
    result.journalReason = AppendJournalLine(write.journalName, write.journalLine);
  }
  const long put = RetryInterrupted(
      [&] { return Calls().pwrite(fd.Get(), &write.value, 1, static_cast<long>(write.offset)); });
  if (put != 1) {
    const int error = put < 0 ? errno : ENOSPC;
    result.step = kStepWrite;
    EndCritical();
    return Verdict(result, WriteVerdict::kFailed, error);
  }
  const int synced = RetryInterrupted([&] { return Calls().fsync(fd.Get()); });
  const int syncError = errno;
  EndCritical();
  if (synced != 0) {
    result.step = kStepSync;
    return Verdict(result, WriteVerdict::kFailed, syncError);
  }
  // The close is the last step that can fail; its failure is the system's word on the write.
  if (Calls().close(fd.Release()) != 0 && errno != EINTR) {
    result.step = kStepClose;
    return Verdict(result, WriteVerdict::kFailed, errno);
  }
  return Verdict(result, WriteVerdict::kWritten);
}

std::string WriteRefusalText(const WriteResult& result) {
  switch (result.verdict) {
    case WriteVerdict::kWritten: return "";
    case WriteVerdict::kReadOnly: return "read-only (-R): nothing is written";
    case WriteVerdict::kGone: return "it is gone since it was read";
    case WriteVerdict::kNotRegular: return "not a regular file";
    case WriteVerdict::kOtherFile: return "another file is in its place since it was read";
    case WriteVerdict::kChanged: return "it changed on disk since it was read";
    case WriteVerdict::kOutside: return "the byte lies past the end of the file";
    case WriteVerdict::kFailed: break;
  }
  return std::strerror(result.error);
}

void FailWrite(const WriteResult& result) {
  const std::string reason = WriteRefusalText(result);
  switch (result.verdict) {
    case WriteVerdict::kFailed:
      FailWith(result.path, result.error, static_cast<FileStep>(result.step));
    case WriteVerdict::kOtherFile:
    case WriteVerdict::kChanged: FailWith(result.path, EACCES, kStepIdentity, reason.c_str());
    default: FailWith(result.path, EACCES, kStepOpenLoaded, reason.c_str());
  }
}

}  // namespace platform
