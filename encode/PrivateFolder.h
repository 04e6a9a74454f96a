// A temporary folder of our own: made by mkdtemp under TMPDIR (else /tmp),
// so mode 0700, and what it holds (pass logs, ffmpeg's messages, samples) is
// nobody else's to read or replace. Removed with all it holds however the
// work that made it ends; named with our pid, so that one left by a run that
// was killed can be told and swept by a later one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace quorvel::encode {

class PrivateFolder {
public:
    // purpose names the folder: "quorvel-" purpose "-" pid "-" and six letters.
    explicit PrivateFolder(std::string_view purpose);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Empty where it could not be made: see Error.
    const std::string& Path() const { return m_path; }
    int Error() const { return m_error; }

private:
    std::string m_path;
    int m_error = 0;
};

// TMPDIR, else /tmp: where private folders are made.
std::string TemporaryFolderBase();

// The pid in a private folder's name (without its folder), or none where
// the name is not one.
std::optional<pid_t> PrivateFolderOwner(std::string_view name);

}  // namespace quorvel::encode
