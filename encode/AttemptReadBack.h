// An attempt's file read back whole before it may be kept: ffprobe demuxes
// every packet of every stream (a file cut short by a full disk, or one
// whose trailer was never written, fails here even where ffmpeg exited 0),
// and the video stream's packets are summed for the next attempt's rate.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::encode {

class TerminationSignals;

// Reading back reads the whole file, at disk speed.
inline constexpr std::chrono::milliseconds kMeasureTimeLimit{120000};

struct AttemptReadBack {
    bool whole = false;  // ffprobe read every packet, said nothing at level error, and found a video
    std::optional<std::int64_t> videoStreamBytes;  // none where the file is not whole
    std::string problem;  // where not whole: ffprobe's first line, or why it could not tell
};

// file as ffprobe is to open it.
AttemptReadBack ReadBackAttempt(const std::string& file, const TerminationSignals& termination);

}  // namespace quorvel::encode
