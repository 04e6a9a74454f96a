// An attempt's file read back whole before it may be kept: ffprobe demuxes
// every packet of every stream (a file cut short by a full disk, or one
// whose trailer was never written, fails here even where ffmpeg exited 0),
// the video stream must hold the clip's frames (an AVI cut short demuxes
// without a word, its index gone), and its packets are summed for the next
// attempt's rate.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::encode {

class EncodeStop;

// Reading back reads the whole file, at disk speed, so only a silent ffprobe
// is stopped: one that has written nothing for this long.
inline constexpr std::chrono::milliseconds kMeasureTimeLimit{120000};

struct AttemptReadBack {
    bool whole = false;  // ffprobe read every packet, said nothing at level error, and found the video
    std::optional<std::int64_t> videoStreamBytes;  // none where the file is not whole
    std::string problem;  // where not whole: ffprobe's first line, or why it could not tell
};

// file as ffprobe is to open it; fewer video packets than leastFrames (one a
// frame) and the file is not whole.
AttemptReadBack ReadBackAttempt(const std::string& file, std::int64_t leastFrames,
                                const EncodeStop& termination);

}  // namespace quorvel::encode
