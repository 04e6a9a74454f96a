#include "encode/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <stdlib.h>

namespace quorvel::encode {

PrivateFolder::PrivateFolder(std::string_view purpose) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quorvel-" +
                          std::string(purpose) + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
    else
        m_error = errno;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

}  // namespace quorvel::encode
