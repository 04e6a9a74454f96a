#include "encode/FfmpegLog.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "encode/PrintableText.h"

namespace quorvel::encode {

namespace {

constexpr std::size_t kReadBytes = 65536;
// Far longer than any message; the rest of such a line is dropped.
constexpr std::size_t kLongestLine = 4096;
constexpr std::string_view kErrorMarks[] = {"[error] ", "[fatal] ", "[panic] "};

void KeepLast(std::vector<std::string>& lines, std::string line) {
    if (lines.size() == kFailureLogLines) lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

// The line without its error mark (after any "[context @ 0x...] "), or none.
std::optional<std::string> ErrorLine(std::string_view line) {
    for (const std::string_view mark : kErrorMarks) {
        const std::size_t at = line.find(mark);
        if (at == std::string_view::npos) continue;
        // The mark opens the line or follows the context's own brackets.
        if (at != 0 && (line.front() != '[' || line.substr(0, at).find("] ") != at - 2)) continue;
        return std::string(line.substr(0, at)) + std::string(line.substr(at + mark.size()));
    }
    return std::nullopt;
}

void Replace(std::string& text, const std::string& replace, const std::string& by) {
    if (replace.empty()) return;
    for (std::size_t at = text.find(replace); at != std::string::npos;
         at = text.find(replace, at + by.size()))
        text.replace(at, replace.size(), by);
}

}  // namespace

FfmpegLog ReadFfmpegLog(const std::string& path, const std::string& replace, const std::string& by) {
    FfmpegLog log;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return log;
    std::string line;
    const auto endLine = [&] {
        if (line.empty()) return;
        std::string shown = PrintableText(line);
        Replace(shown, replace, by);
        if (std::optional<std::string> error = ErrorLine(shown)) KeepLast(log.errors, std::move(*error));
        KeepLast(log.lastLines, std::move(shown));
        line.clear();
    };
    std::string buffer(kReadBytes, '\0');
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (const char c : std::string_view(buffer.data(), static_cast<std::size_t>(got))) {
            if (c == '\n' || c == '\r')
                endLine();
            else if (line.size() < kLongestLine)
                line += c;
        }
    }
    endLine();
    close(fd);
    return log;
}

bool SaysNoRoom(const std::string& line) {
    for (const int error : {ENOSPC, EDQUOT, EFBIG})
        if (line.find(std::strerror(error)) != std::string::npos) return true;
    return false;
}

}  // namespace quorvel::encode
