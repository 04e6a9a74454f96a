#include "fit/HeightCandidates.h"

#include <cmath>

namespace quorvel::fit {

std::vector<std::int64_t> CandidateHeights(std::int64_t sourceHeight) {
    std::vector<std::int64_t> heights;
    const std::int64_t own = sourceHeight - sourceHeight % 2;
    if (own < 2) return heights;
    heights.push_back(own);
    for (const std::int64_t standard : kStandardHeights)
        if (standard < own) heights.push_back(standard);
    return heights;
}

std::int64_t WidthForHeight(std::int64_t height, double displayAspect) {
    // Past a billion columns no encoder follows anyway; the bound keeps the
    // conversion defined whatever the figures.
    constexpr double kWidest = 1e9;
    const double width = static_cast<double>(height) * displayAspect;
    if (!(width >= 2)) return 2;
    return 2 * std::llround(std::fmin(width, kWidest) / 2);
}

}  // namespace quorvel::fit
