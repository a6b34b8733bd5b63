// Pieces of the fault tests: synthetic data files, the key presses of a short ace session, and
// working folders on small real file systems (read-only, full) where this machine can mount them.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "ace/table.h"
#include "core/grid.h"
#include "platform/script/script.h"
#include "test_support.h"

namespace faults {

using testing_support::Bytes;
using testing_support::Keys;

constexpr int kAceRecord = ace::kRecordLength;
// RecordBase of the first pilot in the list (row 1) and of row 21, which starts the file.
constexpr int kRow1Base = ace::AceTable[0].RecordBase;

inline Bytes AceBytes(std::size_t size = ace::kNameAreaStart + 400) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

inline void WriteAceDescriptions() {
  testing_support::WriteFile("KVQ_ACE.DAT", "1,First\r\nEND\r\n");
}

// The first pick loads list row 1; Enter opens value entry on offset 1; digits and Enter save.
inline void PickFirstAndEdit(const char* digits) {
  testing_support::Keys(std::string("\r\r") + digits + "\r");
}

// A temporary folder whose tests run inside a file system mounted for them. Mounting needs
// privileges that not every machine grants; the tests skip there.
class MountedTest : public testing_support::TempDirTest {
 protected:
  // A memory file system of the given size in KiB.
  bool MountTmpfs(int kib) {
    mountPoint_ = (dir_ / "mnt").string();
    std::filesystem::create_directory(mountPoint_);
    const std::string options = "size=" + std::to_string(kib) + "k";
    if (mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounted_ = true;
    std::filesystem::current_path(mountPoint_);
    return true;
  }
  // A small ext2 file system with 1 KiB blocks in a loop device, so that writing past a block
  // boundary needs a fresh block.
  bool MountExt2(int kib) {
    mountPoint_ = (dir_ / "mnt").string();
    std::filesystem::create_directory(mountPoint_);
    const std::string image = (dir_ / "fs.img").string();
    const std::string make = "truncate -s " + std::to_string(kib) + "K " + image +
                             " && mke2fs -q -F -b 1024 -m 0 " + image + " >/dev/null 2>&1" +
                             " && mount -o loop " + image + " " + mountPoint_ + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) return false;
    mounted_ = true;
    std::filesystem::current_path(mountPoint_);
    std::filesystem::remove_all(mountPoint_ + "/lost+found");
    return true;
  }
  bool RemountReadOnly() {
    return mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Writes a filler file until the file system refuses more; true when it did.
  static bool FillDisk() {
    FILE* filler = std::fopen("filler", "wb");
    if (!filler) return false;
    static const char block[512] = {};
    while (std::fwrite(block, 1, sizeof block, filler) == sizeof block &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    return errno == ENOSPC;
  }
  void TearDown() override {
    std::filesystem::current_path(dir_);
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
    TempDirTest::TearDown();
  }
  std::string mountPoint_;
  bool mounted_ = false;
};

}  // namespace faults
