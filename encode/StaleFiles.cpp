#include "encode/StaleFiles.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "encode/AttemptFiles.h"
#include "encode/PrivateFolder.h"

namespace quorvel::encode {

namespace {

bool Gone(pid_t pid) {
    return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

template <typename Owner, typename IsOurs, typename Sweep>
std::vector<SweptEntry> SweepFolder(const std::string& folder, Owner owner, IsOurs isOurs, Sweep sweep) {
    std::vector<SweptEntry> swept;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return swept;
    const int descriptor = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        const std::optional<pid_t> pid = owner(name);
        struct stat status {};
        if (!pid || fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            status.st_uid != geteuid() || !isOurs(status) || !Gone(*pid))
            continue;
        const std::string path = (folder == "/" ? "" : folder) + "/" + std::string(name);
        if (sweep(path)) swept.push_back({path, static_cast<int>(*pid)});
    }
    closedir(listing);
    return swept;
}

}  // namespace

std::vector<SweptEntry> SweepStaleAttemptFiles(const std::string& folder) {
    return SweepFolder(
        folder, AttemptFileOwner, [](const struct stat& status) { return S_ISREG(status.st_mode); },
        [](const std::string& path) { return unlink(path.c_str()) == 0; });
}

std::vector<SweptEntry> SweepStalePrivateFolders() {
    return SweepFolder(
        TemporaryFolderBase(), PrivateFolderOwner,
        [](const struct stat& status) { return S_ISDIR(status.st_mode) && (status.st_mode & 0077) == 0; },
        [](const std::string& path) {
            std::error_code error;
            std::filesystem::remove_all(path, error);
            return !error;
        });
}

}  // namespace quorvel::encode
