#include "encode/PrivateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

#include "core/DecimalText.h"

namespace quorvel::encode {

namespace {

constexpr std::string_view kPrefix = "quorvel-";
constexpr std::size_t kMkdtempLetters = 6;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string TemporaryFolderBase() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

std::optional<pid_t> PrivateFolderOwner(std::string_view name) {
    if (!name.starts_with(kPrefix) || name.size() < kPrefix.size() + kMkdtempLetters + 4) return std::nullopt;
    name.remove_suffix(kMkdtempLetters);
    if (!name.ends_with('-')) return std::nullopt;
    name.remove_suffix(1);
    const std::size_t dash = name.rfind('-');
    const std::string_view digits = name.substr(dash + 1);
    // A purpose of one word or more before the pid.
    if (dash == std::string_view::npos || dash < kPrefix.size() + 1 || digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), IsDigit))
        return std::nullopt;
    long long pid = 0;
    for (const char c : digits) pid = pid * 10 + (c - '0');
    if (pid <= 0 || pid > 0x7fffffff) return std::nullopt;
    return static_cast<pid_t>(pid);
}

PrivateFolder::PrivateFolder(std::string_view purpose) {
    std::string pattern = TemporaryFolderBase() + "/" + std::string(kPrefix) + std::string(purpose) + "-" +
                          IntegerText(static_cast<std::int64_t>(getpid())) + "-XXXXXX";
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
