// The score of ffmpeg's ssim filter, from the summary it writes to stderr as
// it ends: "[Parsed_ssim_4 @ 0x5581] SSIM Y:0.987 (18.9) U:0.99 (20.1)
// V:0.99 (20.3) All:0.988 (19.3)", All being the planes' mean weighted by
// their sizes.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::encode {

// The All: score of the last summary line, or none where there is no such
// line or its score is not a number from -1 to 1. Earlier lines (the inputs'
// names and tags among them) count for nothing.
std::optional<double> ReadSsimSummary(std::string_view ffmpegMessages);

}  // namespace quorvel::encode
