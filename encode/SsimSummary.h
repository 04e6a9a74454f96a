// The score of one of ffmpeg's ssim filters, from the summary it writes to
// stderr as it ends. Named in the graph ("ssim@candidate0=..."), a filter
// starts its line with that name, so that several in one run keep apart:
// "[ssim@candidate0 @ 0x5581] SSIM Y:0.987 (18.9) U:0.99 (20.1)
// V:0.99 (20.3) All:0.988 (19.3)", All being the planes' mean weighted by
// their sizes.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::encode {

// The All: score of the last summary line of the filter of that name, or
// none where there is no such line or its score is not a number from -1 to
// 1. Other lines (the inputs' names and tags among them, and the other
// filters' summaries) count for nothing.
std::optional<double> ReadSsimSummary(std::string_view ffmpegMessages, std::string_view filterName);

}  // namespace quorvel::encode
