// A temporary folder of our own: made by mkdtemp under TMPDIR (else /tmp),
// so mode 0700, and what it holds (pass logs, ffmpeg's messages, samples) is
// nobody else's to read or replace. Removed with all it holds however the
// work that made it ends.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::encode {

class PrivateFolder {
public:
    // purpose names the folder: "quorvel-" purpose "-" and six letters.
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

}  // namespace quorvel::encode
