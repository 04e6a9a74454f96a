// --height auto: which height gives this clip the best picture at the rate
// the fit plans. Measured, not guessed from a table of bits per pixel: a
// few short samples of the source are encoded at each candidate height in
// the profile's own two passes at that rate, scaled back to the source's
// size and scored against the source by ffmpeg's ssim filter. Every ffmpeg
// run has an argument vector and no shell; the samples and pass logs live in
// a private folder, removed in every case.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fit/ContainerProfile.h"
#include "fit/HeightCandidates.h"

#include "encode/ClipSamples.h"

namespace quorvel::encode {

// The whole measuring, past which it stops and fails. A 720p clip takes
// about 14 s of processor time (30 s on two busy cores); the limit leaves a
// slow machine room, and stops a large picture's long clip (at 2160 lines,
// three 2 s samples at ten heights) from taking more than a few minutes.
inline constexpr std::chrono::milliseconds kHeightMeasurementTimeLimit{300000};

struct HeightMeasurementRequest {
    std::string source;  // the file, as the user named it
    double durationSeconds = 0;
    // A part of the clip (--from, --to): where it starts; the samples then lie
    // in the part, durationSeconds long, and none is the whole clip.
    std::optional<double> partStartSeconds;
    std::int64_t width = 0;  // the source's picture as shown (fit::SourceFacts's)
    std::int64_t height = 0;
    double displayAspect = 0;           // its width over its height as shown
    std::int64_t videoStreamPlace = 0;  // the video among its video streams: -map 0:v:N
    const fit::ContainerProfile* profile = &fit::kDefaultContainerProfile;
    std::int64_t videoBitsPerSecond = 0;  // the rate the fit plans
    double framesPerSecond = 0;           // the rate both passes encode at
    std::chrono::milliseconds timeLimit = kHeightMeasurementTimeLimit;
};

using fit::HeightScore;

struct HeightMeasurement {
    bool ok = false;
    // When ok: the source's own picture first (cropped to even where the
    // encoder needs it), then smaller.
    std::vector<HeightScore> candidates;
    HeightScore best;                 // the highest score; of a tie, the larger height
    std::vector<ClipSample> samples;  // what was encoded of the source
    double seconds = 0;               // the time it took, failed or not
    std::string error;                // when not ok: the cause, without the file's name
    int interruptedBy = 0;            // SIGHUP, SIGINT or SIGTERM stopped it: exit 128 + it
};

// Runs ffmpeg from PATH; a signal meanwhile stops it.
HeightMeasurement ChooseHeight(const HeightMeasurementRequest& request);

// The candidate that scored best; of equal scores the first, the larger
// height. None for an empty list.
const HeightScore* BestScore(const std::vector<HeightScore>& candidates);

}  // namespace quorvel::encode
