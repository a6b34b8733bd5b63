// The one checked, journaled write of a byte into a data file.
#include "platform/files/data_write.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/files/byte_files.h"
#include "platform/files/file_facts.h"
#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"
#include "platform/files/journal.h"
#include "platform/run/ending_signals.h"

namespace platform {
namespace {

// A record is at most this long; a longer one is refused rather than read.
constexpr std::size_t kRecordLimit = 256;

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

// Opens the file the change is for, or says why not: looked at before it is opened, so that no
// device or FIFO is ever opened, and again on the descriptor.
WriteVerdict OpenChecked(const ByteWrite& write, WriteResult& result, FileHandle& fd) {
  const FileLook before = LookAtPath(result.path);
  result.error = before.error;
  if (before.error == ENOENT) return WriteVerdict::kGone;
  if (before.error != 0) return WriteVerdict::kFailed;
  if (!before.regular) return WriteVerdict::kNotRegular;
  fd = FileHandle(OpenRetrying(result.path, O_RDWR));
  if (!fd.IsOpen()) {
    result.error = errno;
    return result.error == ENOENT ? WriteVerdict::kGone : WriteVerdict::kFailed;
  }
  const FileLook look = LookAtOpen(fd.Get());
  result.error = look.error;
  if (look.error != 0) return WriteVerdict::kFailed;
  if (!look.regular) return WriteVerdict::kNotRegular;
  if (!SameFile(write.identity, write.taken, look.identity)) return WriteVerdict::kOtherFile;
  result.size = look.size;
  return WriteVerdict::kWritten;
}

// Whether the content the user saw is still on the disk: the record, or the byte inside the file.
WriteVerdict CheckContent(int fd, const ByteWrite& write, WriteResult& result) {
  if (!write.record.empty()) {
    const bool stands = RecordStands(fd, write, result.error);
    if (result.error != 0) return WriteVerdict::kFailed;
    return stands ? WriteVerdict::kWritten : WriteVerdict::kChanged;
  }
  if (write.offset >= result.size) return WriteVerdict::kOutside;
  if (ReadRetrying(fd, write.offset, {&result.found, 1}) != 1) {
    result.error = errno != 0 ? errno : EIO;
    return WriteVerdict::kFailed;
  }
  return result.found == write.expected ? WriteVerdict::kWritten : WriteVerdict::kChanged;
}

// Appends the journal line, then writes and syncs the byte; an ending signal waits from before the
// line until the byte is synced.
WriteVerdict JournalThenWrite(FileHandle& fd, const ByteWrite& write, WriteResult& result) {
  BeginCritical();
  if (!write.journalLine.empty()) {
    result.journalReason = AppendJournalLine(write.journalName, write.journalLine);
  }
  const long put = RetryInterrupted(
      [&] { return Calls().pwrite(fd.Get(), &write.value, 1, static_cast<long>(write.offset)); });
  if (put != 1) {
    result.error = put < 0 ? errno : ENOSPC;
    result.step = kStepWrite;
    EndCritical();
    return WriteVerdict::kFailed;
  }
  const int synced = RetryInterrupted([&] { return Calls().fsync(fd.Get()); });
  result.error = synced != 0 ? errno : 0;
  EndCritical();
  ForgetFileFacts();  // the file may have grown
  if (synced != 0) {
    result.step = kStepSync;
    return WriteVerdict::kFailed;
  }
  // The close is the last step that can fail; its failure is the system's word on the write.
  if (Calls().close(fd.Release()) != 0 && errno != EINTR) {
    result.error = errno;
    result.step = kStepClose;
    return WriteVerdict::kFailed;
  }
  return WriteVerdict::kWritten;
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
  FileHandle fd;
  WriteVerdict verdict = WriteVerdict::kWritten;
  if (ReadOnlyData()) {
    verdict = WriteVerdict::kReadOnly;
  } else if (write.offset < 0 || write.record.size() > kRecordLimit) {
    verdict = WriteVerdict::kOutside;
  } else {
    verdict = OpenChecked(write, result, fd);
  }
  if (verdict == WriteVerdict::kWritten) verdict = CheckContent(fd.Get(), write, result);
  if (verdict == WriteVerdict::kWritten) verdict = JournalThenWrite(fd, write, result);
  result.verdict = verdict;
  return result;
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
