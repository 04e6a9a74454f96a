// What a source holds besides its frame rate and count, read from the same
// ffprobe answer: the picture's size and shape, the video's own bit rate,
// whether its frame rate varies, and its audio streams. A figure ffprobe
// does not give, or gives out of range, is unknown (empty), never guessed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encode/FlatAnswer.h"

namespace quorvel::encode {

// Where the video's bit rate came from: the stream's own figure, or the
// file's less its audio streams' (which still holds the container's cost).
enum class VideoBitRateOrigin { UNKNOWN, STREAM, FILE_LESS_AUDIO };

enum class FrameRateKind { UNKNOWN, CONSTANT, VARIABLE };

// The rates differ by more than this many frames over the clip's frames:
// the average of a constant rate is off by up to one frame (where the
// container leaves the last frame's duration out), while a variable one is
// off by many (frames dropped from 60 fps: 66 frames in 2 s, average 33).
inline constexpr double kVariableRateFrames = 1.5;

struct AudioStreamFacts {
    std::optional<std::int64_t> index;       // in the file, as in ffmpeg's -map 0:N
    std::string codec;                       // ffprobe's codec_name; empty when unknown
    std::optional<std::int64_t> sampleRate;  // Hz
    std::optional<std::int64_t> channels;
    std::optional<std::int64_t> bitRate;  // bit/s
};

struct SourceFacts {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    // The picture's width over its height as shown: display_aspect_ratio,
    // else width × sample aspect ÷ height (square samples where unknown).
    std::optional<double> displayAspect;
    std::optional<std::int64_t> videoBitRate;  // bit/s
    VideoBitRateOrigin videoBitRateOrigin = VideoBitRateOrigin::UNKNOWN;
    // r_frame_rate (the rate of the stream's time stamps) against
    // avg_frame_rate (its frames over its duration).
    FrameRateKind frameRate = FrameRateKind::UNKNOWN;
    std::vector<AudioStreamFacts> audio;  // in the file's order; empty without sound
};

// From ffprobe's "-of flat" answer for every stream; the video is the first
// video stream, as for the frame rate and count.
SourceFacts ReadSourceFacts(std::string_view output);
SourceFacts ReadSourceFacts(const FlatAnswer& answer);

}  // namespace quorvel::encode
