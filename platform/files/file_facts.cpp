// What the inspector shows of a data file: looks that end nothing and create nothing, a failure
// being one more fact to show.
#include "platform/files/file_facts.h"

#include <unistd.h>

#include <utility>

#include "platform/devices/speaker.h"
#include "platform/files/file_names.h"
#include "platform/files/file_seam.h"

namespace platform {
namespace {

// How long kept facts are shown before the file is looked at again, in seconds.
constexpr double kFactsKeptFor = 1.0;

// The file facts the inspector shows, kept between looks; ForgetFileFacts makes them stale.
struct KeptFacts {
  std::string name;     // the name looked up
  FileFacts facts;      // what the look found
  double lookedAt = 0;  // when, on the speaker clock
  bool valid = false;   // false: the next ask looks again
};

KeptFacts kept;

// The facts of the entry at path, which ResolveFileName gave.
FileFacts FactsAt(std::string path) {
  FileFacts facts;
  facts.Path = std::move(path);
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

}  // namespace

FileFacts FileFactsOf(std::string_view name) {
  return FactsAt(ResolveFileName(name));
}

const FileFacts& KeptFileFactsOf(std::string_view name) {
  const double now = SpeakerClockNow();
  if (!kept.valid || kept.name != name) {
    kept.facts = FileFactsOf(name);
    kept.name = std::string(name);
  } else if (now - kept.lookedAt >= kFactsKeptFor) {
    // The name as last resolved: in a large folder that changes often, resolving it again would
    // read the whole folder.
    kept.facts = FactsAt(kept.facts.Path);
  } else {
    return kept.facts;
  }
  kept.lookedAt = now;
  kept.valid = true;
  return kept.facts;
}

void ForgetFileFacts() {
  kept.valid = false;
}

}  // namespace platform
