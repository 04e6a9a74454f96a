// What a source holds besides its frame rate and count, read from the same
// ffprobe answer: the picture's size and shape, the video's own bit rate,
// whether its frame rate varies, and its audio streams. A figure ffprobe
// does not give, or gives out of range, is unknown (empty), never guessed.
#pragma once

#include <string_view>

#include "fit/SourceFacts.h"

#include "encode/FlatAnswer.h"

namespace quorvel::encode {

using fit::AudioStreamFacts;
using fit::FrameRateKind;
using fit::SourceFacts;
using fit::VideoBitRateOrigin;

// The rates differ by more than this many frames over the clip's frames:
// the average of a constant rate is off by up to one frame (where the
// container leaves the last frame's duration out), while a variable one is
// off by many (frames dropped from 60 fps: 66 frames in 2 s, average 33).
inline constexpr double kVariableRateFrames = 1.5;

// From ffprobe's "-of flat" answer for every stream and, where it lists them,
// every packet's size; the video is the first video stream, as for the frame
// rate and count.
SourceFacts ReadSourceFacts(std::string_view output);
SourceFacts ReadSourceFacts(const FlatAnswer& answer);

}  // namespace quorvel::encode
