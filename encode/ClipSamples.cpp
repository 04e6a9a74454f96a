#include "encode/ClipSamples.h"

#include <algorithm>
#include <cmath>

namespace quorvel::encode {

namespace {

double WholeMilliseconds(double seconds) {
    return std::floor(seconds * 1000) / 1000;
}

}  // namespace

std::vector<ClipSample> PlaceSamples(double clipSeconds) {
    if (!(clipSeconds > 0) || !std::isfinite(clipSeconds)) return {};
    if (!(clipSeconds > kLongestSampleSeconds)) return {{0, clipSeconds, true}};
    const double total = std::clamp(clipSeconds * kSampledShareOfClip, kShortestSampleSeconds,
                                    kMostSamples * kLongestSampleSeconds);
    const int count = std::min(kMostSamples, static_cast<int>(std::ceil(total / kLongestSampleSeconds)));
    const double seconds = WholeMilliseconds(total / count);
    const double part = clipSeconds / count;
    std::vector<ClipSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back({WholeMilliseconds(part * (i + 0.5) - seconds / 2), seconds, false});
    return samples;
}

}  // namespace quorvel::encode
