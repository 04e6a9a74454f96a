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

using fit::kVariableRateFrames;

// From ffprobe's "-of flat" answer for every stream and, where it lists them,
// every packet's size; the video is the first video stream, as for the frame
// rate and count.
SourceFacts ReadSourceFacts(std::string_view output);
SourceFacts ReadSourceFacts(const FlatAnswer& answer);

}  // namespace quorvel::encode
