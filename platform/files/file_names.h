// Case-blind file names in the current folder: the entry a name reaches, kept while the folder
// shows it still holds, and the absolute path of a data file there.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path a name reaches in the current directory: among the existing entries whose names match
// it without regard to case, the first in byte order; when none exists, the name as given.
// The folder is read once per name: later calls give the same entry while it is still there
// under that name (the same entry, links not followed, in the same folder), and a name that
// matched nothing while the folder has not changed; only otherwise is the folder read again.
std::string ResolveFileName(std::string_view name);

// The absolute path of a data file of the current folder: the folder and the name as resolved
// (ResolveFileName).
std::string DataFilePath(std::string_view name);

// Back to the state a program starts in: the next ResolveFileName of any name reads the folder.
void ForgetResolvedNames();

}  // namespace platform
