#include "encode/AttemptFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DecimalText.h"

#include "encode/OutputPlace.h"

namespace quorvel::encode {

namespace {

// A base name this long still leaves room in NAME_MAX for our marks.
constexpr std::size_t kLongestKeptName = 200;
constexpr std::string_view kMark = ".quorvel-";
constexpr std::size_t kRandomLetters = 8;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Returns 0 or the errno. Without overwrite, a file that took the name while
// we encoded is never replaced: the kernel's no-replace rename, else a hard
// link (which fails on a name taken), else a look before the rename.
int Rename(int folder, const char* from, const char* to, bool overwrite) {
    if (overwrite) return renameat(folder, from, folder, to) == 0 ? 0 : errno;
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (linkat(folder, from, folder, to, 0) == 0) {
        unlinkat(folder, from, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    struct stat status {};
    if (fstatat(folder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

}  // namespace

std::optional<pid_t> AttemptFileOwner(std::string_view name) {
    if (!name.starts_with('.') || name.size() < kMark.size() + kRandomLetters + 3) return std::nullopt;
    const std::string_view letters = name.substr(name.size() - kRandomLetters);
    if (!std::all_of(letters.begin(), letters.end(), IsLetter)) return std::nullopt;
    name.remove_suffix(kRandomLetters);
    if (!name.ends_with('-')) return std::nullopt;
    name.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < name.size() && digits < 10 && name[name.size() - 1 - digits] >= '0' &&
           name[name.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || !name.substr(0, name.size() - digits).ends_with(kMark)) return std::nullopt;
    long long pid = 0;
    for (const char c : name.substr(name.size() - digits)) pid = pid * 10 + (c - '0');
    if (pid <= 0 || pid > 0x7fffffff) return std::nullopt;
    return static_cast<pid_t>(pid);
}

AttemptFiles::AttemptFiles(const std::string& output)
    : m_output(OutputBaseName(output)), m_folder(OutputFolder(output)) {
    m_folderDescriptor = open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folderDescriptor < 0) m_folderError = errno;
}

AttemptFiles::~AttemptFiles() {
    for (const AttemptFile& file : m_files) {
        unlinkat(m_folderDescriptor, file.name.c_str(), 0);
        close(file.descriptor);
    }
    if (m_folderDescriptor >= 0) close(m_folderDescriptor);
}

int AttemptFiles::Make(AttemptFile& made) {
    if (m_folderDescriptor < 0) return m_folderError;
    const std::string prefix = "." + m_output.substr(0, kLongestKeptName) + std::string(kMark) +
                               IntegerText(static_cast<std::int64_t>(getpid())) + "-";
    std::random_device random;
    for (int tries = 0;; ++tries) {
        std::string name = prefix;
        for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        // Not mkstemp: its mode 0600 would stay the output's; this one follows the umask.
        const int fd =
            openat(m_folderDescriptor, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST && tries < 100) continue;
        if (fd < 0) return errno;
        AttemptFile file;
        file.name = name;
        file.path = (m_folder == "/" ? "" : m_folder) + "/" + name;
        file.handle = "/proc/" + IntegerText(static_cast<std::int64_t>(getpid())) + "/fd/" + IntegerText(fd);
        file.descriptor = fd;
        // Without /proc the handle would name nothing; better no encode than one by name.
        struct stat byHandle {};
        struct stat byDescriptor {};
        if (stat(file.handle.c_str(), &byHandle) != 0 || fstat(fd, &byDescriptor) != 0 ||
            !SameFile(byHandle, byDescriptor)) {
            const int error = errno != 0 ? errno : ENOENT;
            unlinkat(m_folderDescriptor, name.c_str(), 0);
            close(fd);
            return error;
        }
        m_files.push_back(file);
        made = std::move(file);
        return 0;
    }
}

void AttemptFiles::Remove(const AttemptFile& file) {
    const auto found = std::find_if(m_files.begin(), m_files.end(),
                                    [&](const AttemptFile& own) { return own.name == file.name; });
    if (found == m_files.end()) return;
    unlinkat(m_folderDescriptor, found->name.c_str(), 0);
    close(found->descriptor);
    m_files.erase(found);
}

int AttemptFiles::MoveIntoPlace(const AttemptFile& file, bool overwrite) {
    const auto found = std::find_if(m_files.begin(), m_files.end(),
                                    [&](const AttemptFile& own) { return own.name == file.name; });
    if (found == m_files.end()) return ENOENT;
    const int fd = found->descriptor;
    const char* name = found->name.c_str();
    const char* output = m_output.c_str();
    struct stat ours {};
    struct stat named {};
    if (fstat(fd, &ours) != 0) return errno;
    if (fstatat(m_folderDescriptor, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(ours, named))
        return ESTALE;
    struct stat old {};
    const bool replacing = fstatat(m_folderDescriptor, output, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return EEXIST;
    if (replacing && !overwrite) return EEXIST;
    if (replacing && S_ISREG(old.st_mode)) {
        // Another's file stays theirs where we may say so (as root); the owner
        // first, as a change of owner drops set-id bits.
        if ((old.st_uid != ours.st_uid || old.st_gid != ours.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
            return errno;
        if (fchmod(fd, old.st_mode & 07777) != 0) return errno;
    }
    // The file is whole on the disk before its name says it is there.
    if (fsync(fd) != 0) return errno;
    if (const int error = Rename(m_folderDescriptor, name, output, overwrite); error != 0) return error;
    close(fd);
    m_files.erase(found);
    return 0;
}

}  // namespace quorvel::encode
