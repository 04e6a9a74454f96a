#include "encode/FfmpegProgress.h"

#include <charconv>
#include <cmath>

namespace quorvel::encode {

namespace {

// ffmpeg's lines are a few dozen bytes.
constexpr std::size_t kLongestLine = 1024;

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "1.23x"; ffmpeg writes "N/A" before it knows.
std::optional<double> Speed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.ends_with('x')) return std::nullopt;
    text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

FfmpegProgressReader::FfmpegProgressReader(std::function<void(const FfmpegProgressReport&)> onReport)
    : m_onReport(std::move(onReport)) {}

void FfmpegProgressReader::Read(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t newline = piece.find('\n');
        const std::string_view part = piece.substr(0, newline);
        if (!m_lineCut) {
            const std::size_t room = kLongestLine - m_line.size();
            m_line.append(part.substr(0, room));
            m_lineCut = part.size() > room;
        }
        if (newline == std::string_view::npos) return;
        piece.remove_prefix(newline + 1);
        if (!m_lineCut) ReadLine(m_line);
        m_line.clear();
        m_lineCut = false;
    }
}

void FfmpegProgressReader::ReadLine(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "out_time_us") {
        // Before the first frame ffmpeg writes N/A, or a huge negative.
        const std::optional<std::int64_t> microseconds = WholeNumber(value);
        m_block.outputSeconds = microseconds && *microseconds >= 0
                                    ? std::optional<double>(static_cast<double>(*microseconds) / 1e6)
                                    : std::nullopt;
    } else if (key == "speed") {
        m_block.speed = Speed(value);
    } else if (key == "frame") {
        m_block.frame = WholeNumber(value);
    } else if (key == "progress") {
        m_block.end = value == "end";
        m_last = m_block;
        m_block = {};
        if (m_onReport) m_onReport(m_last);
    }
}

}  // namespace quorvel::encode
