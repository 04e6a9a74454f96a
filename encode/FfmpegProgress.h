// ffmpeg's own machine-readable progress (-progress pipe:1): blocks of
// key=value lines, each closed by "progress=continue" or, at the end,
// "progress=end", about twice a second. Read as the pieces come, in any
// cut; a line longer than any ffmpeg writes is cut, never grown without end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::encode {

struct FfmpegProgressReport {
    std::optional<double> outputSeconds;  // out_time_us: how far into the clip the output is
    std::optional<double> speed;          // speed=2.5x: times real time
    std::optional<std::int64_t> frame;
    bool end = false;  // progress=end: the last report
};

class FfmpegProgressReader {
public:
    explicit FfmpegProgressReader(std::function<void(const FfmpegProgressReport&)> onReport);

    void Read(std::string_view piece);
    // The last report read: the figures of the last whole block.
    const FfmpegProgressReport& Last() const { return m_last; }

private:
    void ReadLine(std::string_view line);

    std::function<void(const FfmpegProgressReport&)> m_onReport;
    std::string m_line;
    bool m_lineCut = false;
    FfmpegProgressReport m_block;
    FfmpegProgressReport m_last;
};

}  // namespace quorvel::encode
