// --probe: the first video stream's frame rate and frame count, read by
// ffprobe from PATH, run with an argument vector and no shell, so that no
// file name can become a command.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::cli {

struct ProbeOutcome {
    bool ok = false;
    std::string framesPerSecond;  // the shortest decimal that reads as the rate's double
    std::string frames;
    std::string error;            // when not ok: the cause, without the file's name
};

// Runs ffprobe on the file.
ProbeOutcome ProbeVideo(const std::string& file);

// What ffprobe's "-of flat" output says: the rate (avg_frame_rate, else
// r_frame_rate) and the count (nb_frames, else the stream's or the file's
// duration times the rate, rounded).
ProbeOutcome ReadProbeOutput(std::string_view output);

}  // namespace quorvel::cli
