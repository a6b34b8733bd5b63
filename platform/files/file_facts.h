// What the file layer can tell about a data file without opening it for writing, for display.
// None of it ends the program or creates a file: a failure is one more fact to show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct FileFacts {
  std::string Path;        // the name as resolved in the current directory (ResolveFileName)
  bool Found = false;      // an entry of that name exists
  bool Regular = false;    // and it is a regular file
  std::int64_t Size = 0;   // its length in bytes; 0 unless Regular
  bool Writable = false;   // this user may write it (a read-only file system counts as not)
  bool Readable = false;   // this user may read it
  bool Creatable = false;  // not Found, and this user may create it in the current directory
};
FileFacts FileFactsOf(std::string_view name);
// FileFactsOf as last looked up for name, without a look at the file system: looked up again
// for another name and after ForgetFileFacts; once a second has passed on the speaker clock
// since the last look, the entry the name was last resolved to is looked at again (so that
// another program's change shows within a second), without reading the folder.
const FileFacts& KeptFileFactsOf(std::string_view name);
// The next KeptFileFactsOf looks again: called where the facts may have changed or are drawn
// anew (a data file opened for a load, a byte written, the terminal resized), and as the state a
// program starts in.
void ForgetFileFacts();

}  // namespace platform
