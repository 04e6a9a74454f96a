#include "encode/OutputPlace.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::encode {

std::string OutputFolder(const std::string& output) {
    const std::size_t slash = output.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : output.substr(0, slash);
}

std::string OutputBaseName(const std::string& output) {
    const std::size_t slash = output.rfind('/');
    return slash == std::string::npos ? output : output.substr(slash + 1);
}

OutputRefusal RefuseOutput(const std::string& input, const std::string& output, bool overwrite) {
    struct stat in {};
    struct stat out {};
    if (stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        return OutputRefusal::SAME_FILE;
    if (output.ends_with('/') || (stat(output.c_str(), &out) == 0 && S_ISDIR(out.st_mode)))
        return OutputRefusal::FOLDER;
    if (lstat(output.c_str(), &out) == 0) {
        // Before EXISTS, so that no message invites --overwrite for a device.
        if (!S_ISREG(out.st_mode) && !S_ISLNK(out.st_mode)) return OutputRefusal::NOT_A_FILE;
        if (!overwrite) return OutputRefusal::EXISTS;
    }
    // By the effective ids, as the kernel will judge our writes; a read-only
    // file system answers EROFS.
    if (faccessat(AT_FDCWD, OutputFolder(output).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno == ENOENT || errno == ENOTDIR ? OutputRefusal::NO_FOLDER : OutputRefusal::FOLDER_LOCKED;
    return OutputRefusal::NONE;
}

}  // namespace quorvel::encode
