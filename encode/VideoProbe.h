// --probe: the first video stream's frame rate and frame count, read by
// ffprobe from PATH, run with an argument vector and no shell, so that no
// file name can become a command.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::encode {

// ffprobe reads a file's headers in well under a second; a FIFO or a stalled
// network share would keep it waiting for ever.
inline constexpr std::chrono::milliseconds kProbeTimeLimit{30000};
// One stream's answer is about a kilobyte.
inline constexpr std::size_t kProbeOutputLimit = 1 << 20;

struct ProbeOutcome {
    bool ok = false;
    std::string framesPerSecond;  // the shortest decimal that reads as the rate's double
    std::string frames;
    std::string error;      // when not ok: the cause, without the file's name
    int interruptedBy = 0;  // a signal to us stopped ffprobe: exit 128 + it, saying nothing
};

// Runs ffprobe on the file; SIGHUP, SIGINT or SIGTERM meanwhile stops it.
ProbeOutcome ProbeVideo(const std::string& file, std::chrono::milliseconds timeLimit = kProbeTimeLimit);

// What ffprobe's "-of flat" output says: the rate (avg_frame_rate, else
// r_frame_rate) and the count (nb_frames, else the stream's or the file's
// duration times the rate, rounded), which must be one the dialog can hold.
ProbeOutcome ReadProbeOutput(std::string_view output);

}  // namespace quorvel::encode
