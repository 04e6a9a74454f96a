#include "fit/UsualAudioRates.h"

namespace quorvel::fit {

std::vector<std::int64_t> UsualAudioRates(const ContainerProfile& profile, std::int64_t sourceBitsPerSecond) {
    std::vector<std::int64_t> rates;
    for (const std::int64_t rate : kUsualAudioBitsPerSecond) {
        const RateRange& range = profile.audio.rates;
        if (rate < range.lowestBitsPerSecond || rate > range.highestBitsPerSecond) continue;
        // A rule of standard rates would write another.
        if (EncoderAudioRate(profile, rate) != rate) continue;
        // More than the source holds only inflates the file.
        if (sourceBitsPerSecond > 0 && rate > sourceBitsPerSecond && !rates.empty()) break;
        rates.push_back(rate);
    }
    return rates;
}

std::int64_t SourceAudioBitsPerSecond(const SourceFacts* source) {
    if (source == nullptr || source->audio.empty()) return 0;
    const AudioStreamFacts& first = source->audio.front();
    if (first.bitRate && *first.bitRate > 0) return *first.bitRate;
    if (first.packetBytes && first.seconds && *first.seconds > 0)
        return static_cast<std::int64_t>(static_cast<double>(*first.packetBytes) * 8.0 / *first.seconds);
    return 0;
}

double AudioBytesAtRate(const ContainerProfile& profile, std::int64_t bitsPerSecond, double seconds,
                        std::int64_t streams) {
    return static_cast<double>(streams) * static_cast<double>(bitsPerSecond) * seconds / 8.0 *
           (1.0 + profile.overhead.audioExcessPercent / 100.0);
}

std::int64_t ShareLeavingAudioRate(const ContainerProfile& profile, double seconds, std::int64_t targetBytes,
                                   std::int64_t streams, std::int64_t sourceBitsPerSecond) {
    const std::vector<std::int64_t> rates = UsualAudioRates(profile, sourceBitsPerSecond);
    if (rates.empty()) return 0;
    std::int64_t chosen = rates.front();
    const double share = static_cast<double>(targetBytes) * kAudioShareOfTarget;
    for (const std::int64_t rate : rates)
        if (AudioBytesAtRate(profile, rate, seconds, streams) < share) chosen = rate;
    return chosen;
}

}  // namespace quorvel::fit
