// The picture as a player shows it, and as an encoder can take it. Both
// hosts fill fit::SourceFacts through these rules, so that every size the
// fit plans and every filter the passes run follow the shown picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "fit/ContainerProfile.h"

namespace quorvel::fit {

// Clockwise degrees a player turns the stored picture by: 0, 90, 180 or 270.
// An angle a degree or more off a quarter turn counts as none, as ffmpeg
// 5.1's own turning keeps such a picture's size (it rotates it in place).
std::int64_t QuarterTurnClockwise(double clockwiseDegrees);

struct PictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The stored size as shown: a quarter turn either way swaps the sides. A
// mirror (a display matrix that flips) leaves them as they are.
PictureSize ShownSize(PictureSize stored, std::int64_t quarterTurnClockwise);

// The width over the height as shown, from the stored one.
double ShownAspect(double storedAspect, std::int64_t quarterTurnClockwise);

// ffmpeg's filter that drops an odd last line and column; a picture already
// even passes through it unchanged.
inline constexpr std::string_view kCropToEvenFilter = "crop=trunc(iw/2)*2:trunc(ih/2)*2";

// Whether the encoder, given the shown picture at its own size, needs it
// cropped to even first.
bool CropsToEven(PictureSize shown, const VideoEncoderSettings& encoder);

// The size the encoder writes of the shown picture at its own size.
PictureSize EncodedSize(PictureSize shown, const VideoEncoderSettings& encoder);

}  // namespace quorvel::fit
