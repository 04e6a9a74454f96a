#include "encode/SsimSummary.h"

#include <charconv>
#include <string>
#include <system_error>

namespace quorvel::encode {

namespace {

constexpr std::string_view kSummaryMark = "] SSIM Y:";
constexpr std::string_view kScoreMark = " All:";

}  // namespace

std::optional<double> ReadSsimSummary(std::string_view ffmpegMessages, std::string_view filterName) {
    const std::string start = "[" + std::string(filterName) + " @ ";
    std::string_view line;
    for (std::string_view rest = ffmpegMessages; !rest.empty();) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view candidate = rest.substr(0, end);
        if (candidate.starts_with(start) && candidate.find(kSummaryMark) != std::string_view::npos)
            line = candidate;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    const std::size_t mark = line.rfind(kScoreMark);
    if (line.empty() || mark == std::string_view::npos) return std::nullopt;
    const std::string_view number = line.substr(mark + kScoreMark.size());
    double score = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), score, std::chars_format::fixed);
    const bool endsThere = end == number.data() + number.size() || *end == ' ';
    if (error != std::errc() || !endsThere || !(score >= -1 && score <= 1)) return std::nullopt;
    return score;
}

}  // namespace quorvel::encode
