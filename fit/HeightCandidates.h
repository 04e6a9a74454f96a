// The heights a picture may be scaled to when the best one for a rate is
// measured: the source's own and the standard heights below it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel::fit {

// One candidate's picture, and its score where a host measured it.
struct HeightScore {
    std::int64_t height = 0;
    // The source's own candidate: its width as the passes write it unscaled;
    // the others: from the display aspect, even.
    std::int64_t width = 0;
    double ssim = 0;  // the samples' mean of ffmpeg's All: score
};

// --height auto's finding, as the fit reports it.
struct MeasuredHeights {
    std::vector<HeightScore> candidates;  // the source's height first, then smaller
    HeightScore best;
    double seconds = 0;  // the measuring's wall time
};

// The standard heights, largest first; the smallest is the last candidate.
inline constexpr std::array<std::int64_t, 10> kStandardHeights{2160, 1440, 1080, 720, 576,
                                                               480,  360,  288,  240, 144};

// The source's height (an odd one less a line, since 4:2:0 pictures have
// even sizes), then each standard height below it, largest first; none for
// a source under 2 lines.
std::vector<std::int64_t> CandidateHeights(std::int64_t sourceHeight);

// The width that keeps the display aspect at that height, rounded to an even
// number, at least 2.
std::int64_t WidthForHeight(std::int64_t height, double displayAspect);

}  // namespace quorvel::fit
