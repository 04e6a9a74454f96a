// The ranges in which a host takes a source's figures, whoever read them
// (quorvel-cli from ffprobe, the page from the browser): a figure outside
// them is noise, and unknown, never guessed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace quorvel::fit {

// A count, an index, a sample rate or a picture's side: what the dialog and
// ffmpeg hold in 32 bits.
inline constexpr std::int64_t kMostSourceCount = std::numeric_limits<std::int32_t>::max();
// Far beyond any stream a file holds, and far from the end of 64 bits for
// the sums and products the fit makes of it.
inline constexpr std::int64_t kMostSourceBitRate = 1'000'000'000'000;
// ffmpeg keeps no more channels in a stream than this.
inline constexpr std::int64_t kMostSourceChannels = 512;
// No screen shows a picture a hundred times wider than high, or higher than wide.
inline constexpr double kMostSourceAspect = 100.0;
inline constexpr std::size_t kLongestCodecName = 32;

// ffmpeg decodes no frame whose sides, each with 128 added, multiply to
// INT_MAX / 8 or more; such a figure is noise, not a picture.
inline bool IsDecodablePicture(std::int64_t width, std::int64_t height) {
    return (width + 128) * (height + 128) < kMostSourceCount / 8;
}

// ffmpeg's codec names are short words of lower-case letters, digits and
// underscores; anything else is no name to repeat in a message: empty.
inline std::string CodecName(std::string_view text) {
    if (text.empty() || text.size() > kLongestCodecName) return {};
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return {};
    return std::string(text);
}

}  // namespace quorvel::fit
