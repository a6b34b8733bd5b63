// Byte files: positioned reads and synced one-byte writes on a data file, each failure ending
// the program with the report naming the file's own path.
#include <unistd.h>

#include <cstdio>

#include "platform/file_seam.h"
#include "platform/program.h"
#include "platform/state.h"

namespace platform {
namespace {

std::size_t ReadAt(ByteFile& file, std::int64_t offset, std::span<std::uint8_t> buffer,
                   FileStep step) {
  if (offset < 0 || !file.handle.IsOpen()) return 0;  // no handle: a missing file read as empty
  const long got = ReadRetrying(file.handle.Get(), offset, buffer);
  if (got < 0) FailClosing(file.handle, file.path, errno, step);
  return static_cast<std::size_t>(got);
}

}  // namespace

void SetReadOnlyData(bool readOnly) {
  platformState.run.readOnlyData = readOnly;
}

bool ReadOnlyData() {
  return platformState.run.readOnlyData;
}

ByteFile OpenByteFile(std::string_view name) {
  ForgetFileFacts();  // a load may create the file, and shows what it holds now
  ByteFile file;
  file.path = ResolveFileName(name);
  const std::string& path = file.path;
  const bool exists = RegularBeforeOpen(path, kStepOpenByte, kStepKind);
  if (ReadOnlyData()) {
    if (!exists) return file;  // reads as empty; nothing is created
    const int fd = OpenRetrying(path, O_RDONLY);
    if (fd < 0 && errno == ENOENT) return file;
    if (fd < 0) FailWith(path, errno, kStepOpenByte);
    file.handle = FileHandle(fd);
    file.identity = RegularFileIdentity(file.handle, path, kStepKind);
    return file;
  }
  int fd = exists ? OpenRetrying(path, O_RDWR) : -1;
  file.writable = fd >= 0;
  if (fd < 0 && (!exists || errno == ENOENT)) {
    // Nothing is there, or a symlink that leads nowhere: only a new file of this folder is made,
    // never one at a link's target. A link in the way fails with EEXIST.
    fd = OpenRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST) {
      FailWith(path, EACCES, kStepCreate, "a symbolic link that leads nowhere is in its place");
    }
    if (fd < 0) FailWith(path, errno, kStepCreate);
    NoteCreatedFile(path);
    file.writable = true;
  } else if (fd < 0) {
    // A file that may only be read still serves reads; writing to it fails later.
    file.writeError = errno;
    fd = OpenRetrying(path, O_RDONLY);
    if (fd < 0) FailWith(path, errno, kStepOpenByte);
  }
  file.handle = FileHandle(fd);
  file.identity = RegularFileIdentity(file.handle, path, kStepKind);
  return file;
}

ByteFile OpenLoadedByteFile(std::string_view name, const FileIdentity& loaded) {
  ByteFile file;
  file.path = ResolveFileName(name);
  const std::string& path = file.path;
  // A missing file is not the one loaded, whatever might be created in its place.
  const char* gone = "it is gone since it was read";
  if (!RegularBeforeOpen(path, kStepOpenLoaded, kStepOpenLoaded)) {
    FailWith(path, EACCES, kStepOpenLoaded, gone);
  }
  const int fd = OpenRetrying(path, O_RDWR);
  if (fd < 0 && errno == ENOENT) FailWith(path, EACCES, kStepOpenLoaded, gone);
  if (fd < 0) FailWith(path, errno, kStepOpenLoaded);
  file.handle = FileHandle(fd);
  file.writable = true;
  file.identity = RegularFileIdentity(file.handle, path, kStepOpenLoaded);
  if (loaded == FileIdentity{} || file.identity != loaded) {
    FailClosing(file.handle, path, EACCES, kStepIdentity,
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
    FailClosing(file.handle, file.path, EACCES, kStepWrite, "it can only be read");
  }
  BeginCritical();  // a signal waits until the byte is written and synced
  const long put = RetryInterrupted(
      [&] { return Calls().pwrite(file.handle.Get(), &value, 1, static_cast<long>(offset)); });
  if (put < 0) FailClosing(file.handle, file.path, errno, kStepWrite);
  if (put != 1) FailClosing(file.handle, file.path, ENOSPC, kStepWrite, "nothing was written");
  const int synced = RetryInterrupted([&] { return Calls().fsync(file.handle.Get()); });
  EndCritical();
  ForgetFileFacts();  // the file may have grown
  if (synced < 0) FailClosing(file.handle, file.path, errno, kStepSync);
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
  FailClosing(file.handle, file.path, EACCES, kStepChanged, reason);
}

std::int64_t ByteFileLength(ByteFile& file) {
  if (!file.handle.IsOpen()) return 0;
  const FileLook look = LookAtOpen(file.handle.Get());
  if (look.error != 0) FailClosing(file.handle, file.path, look.error, kStepLength);
  return look.size;
}

void CloseByteFile(ByteFile& file) {
  CloseReporting(file.handle, file.path, kStepClose);
}

}  // namespace platform
