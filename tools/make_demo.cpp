// Writes a demo folder for both editors: a synthetic ACE.DAT and ROSTER.DAT made of our own bytes,
// with the shipped description files beside them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ace/table.h"
#include "roster/entries.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr int kAceRecords = ace::kPilotCount;
constexpr int kAceRecordLength = ace::kRecordLength;
constexpr int kAceNameArea = ace::kNameAreaStart;
constexpr int kRosterEntries = 12;
constexpr int kRosterEntryLength = roster::kEntryLength;
constexpr int kRosterNameLength = roster::kNameLength;
// With nine or more entries the roster lists only the first 10 name bytes, so every name fits
// in 10 and starts with its own letter: the list tells the entries apart at a glance.
constexpr const char* kRosterNames[kRosterEntries] = {
    "Alder",  "Birch", "Cedar", "Dogwood", "Elm",   "Fir",
    "Ginkgo", "Hazel", "Ilex",  "Juniper", "Kapok", "Larch",
};

std::string Numbered(const char* prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d", prefix, n);
  return text;
}

void Append(Bytes& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
}

// 25 records with a varied byte pattern; bytes 4 and 5 point into the name area, where each
// record has "Demo" and a numbered second name, both ending in a zero byte.
Bytes AceFile() {
  Bytes bytes(kAceNameArea, 0);
  for (int slot = 0; slot < kAceRecords; ++slot) {
    const std::size_t base = static_cast<std::size_t>(slot) * kAceRecordLength;
    for (int k = 0; k < kAceRecordLength; ++k) {
      bytes[base + static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>((slot * 11 + k * 7) & 0x3F);
    }
    const std::size_t pointer = bytes.size() - kAceNameArea;
    bytes[base + 4] = static_cast<std::uint8_t>(pointer & 0xFF);
    bytes[base + 5] = static_cast<std::uint8_t>(pointer >> 8);
    Append(bytes, "Demo");
    Append(bytes, Numbered("Pilot", slot + 1));
  }
  return bytes;
}

// A four-byte header with the entry count at offset 2, then the entries: a zero-padded name in
// the first 16 bytes and a byte pattern behind it.
Bytes RosterFile() {
  Bytes bytes = {0, 0, kRosterEntries, 0};
  for (int entry = 1; entry <= kRosterEntries; ++entry) {
    Bytes record(kRosterEntryLength, 0);
    const std::string name = kRosterNames[entry - 1];
    for (std::size_t j = 0; j < name.size() && j < kRosterNameLength; ++j) {
      record[j] = static_cast<std::uint8_t>(name[j]);
    }
    for (int k = kRosterNameLength; k < kRosterEntryLength; ++k) {
      record[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((entry * 5 + k * 3) & 0x3F);
    }
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

bool Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-demo FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "make-demo: cannot create %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  if (!Write(folder / ace::DataFileName, AceFile()) ||
      !Write(folder / roster::ReadFileName, RosterFile())) {
    std::fprintf(stderr, "make-demo: cannot write into %s\n", argv[1]);
    return 1;
  }
  // Both description files are shipped in the data folder; one that is missing there is named
  // and left out, and the data files are written all the same.
  for (const char* name : {ace::DescriptionFileName, roster::DescriptionFileName}) {
    const fs::path source = fs::path(KVQ_DATA_DIR) / name;
    if (!fs::exists(source)) {
      std::fprintf(stderr, "make-demo: %s not found, skipped\n", source.c_str());
      continue;
    }
    fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing, error);
    if (error) {
      std::fprintf(stderr, "make-demo: cannot copy %s: %s\n", name, error.message().c_str());
      return 1;
    }
  }
  return 0;
}
