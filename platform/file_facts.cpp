// What the inspector shows of a data file: looks that end nothing and create nothing, a failure
// being one more fact to show.
#include <unistd.h>

#include "platform/file_seam.h"

namespace platform {

FileFacts FileFactsOf(std::string_view name) {
  FileFacts facts;
  facts.Path = ResolveFileName(name);
  const FileLook look = LookAtPath(facts.Path);
  if (look.error != 0) {
    // A read-only file system or a folder this user may not write refuses the new file.
    facts.Creatable = Calls().writable(".") == 0;
    return facts;
  }
  facts.Found = true;
  facts.Regular = look.regular;
  if (!facts.Regular) return facts;
  facts.Size = look.size;
  facts.Writable = Calls().writable(facts.Path.c_str()) == 0;
  facts.Readable = ::faccessat(AT_FDCWD, facts.Path.c_str(), R_OK, AT_EACCESS) == 0;
  return facts;
}

std::optional<std::uint8_t> PeekByteAt(std::string_view name, std::int64_t offset) {
  if (offset < 0) return std::nullopt;
  const std::string path = ResolveFileName(name);
  if (!LookAtPath(path).regular) return std::nullopt;
  FileHandle handle(OpenRetrying(path, O_RDONLY));
  if (!handle.IsOpen() || !LookAtOpen(handle.Get()).regular) return std::nullopt;
  std::uint8_t value = 0;
  const long got = ReadRetrying(handle.Get(), offset, {&value, 1});
  if (got < 0) return std::nullopt;
  return got == 1 ? value : 0;
}

}  // namespace platform
