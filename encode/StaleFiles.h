// What runs of ours left when they were killed (SIGKILL runs no clean-up):
// attempt files beside an OUTPUT and private folders under TMPDIR, told by
// their names and swept when the pid in the name is gone and the entry is
// ours. A pid alive, or an entry of another user, is left alone.
#pragma once

#include <string>
#include <vector>

namespace quorvel::encode {

struct SweptEntry {
    std::string path;
    int ownerPid;
};

// Removes the stale attempt files in the folder; what it removed.
std::vector<SweptEntry> SweepStaleAttemptFiles(const std::string& folder);
// Removes the stale private folders under TemporaryFolderBase(); what it removed.
std::vector<SweptEntry> SweepStalePrivateFolders();

}  // namespace quorvel::encode
