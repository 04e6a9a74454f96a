// What a source holds besides its frame rate and count, read from the same
// ffprobe answer: the picture's size and shape, the video's own bit rate,
// whether its frame rate varies, and its audio streams. A figure ffprobe
// does not give, or gives out of range, is unknown (empty), never guessed.
#pragma once

#include <optional>
#include <string_view>

#include "fit/SourceFacts.h"

#include "encode/FlatAnswer.h"

namespace quorvel::encode {

using fit::AudioStreamFacts;
using fit::FrameRateKind;
using fit::SourceFacts;
using fit::VideoBitRateOrigin;

using fit::kVariableRateFrames;

// The video's span, held against its packets: the header's duration where
// they agree or no packet stamps tell, else the packets' span, with the
// header's figure kept; truncated where the header promises more than any
// stream's packets hold.
struct VideoSpan {
    std::optional<double> seconds;
    std::optional<double> headerSeconds;  // where it disagrees with the packets
    bool truncated = false;
};
VideoSpan VideoSpanOf(const FlatAnswer& answer, const FlatFields& video);

// From ffprobe's "-of flat" answer for every stream and, where it lists them,
// every packet's size and time; the video is ChosenVideoStream's, as for
// the frame rate and count.
SourceFacts ReadFfprobeSourceFacts(std::string_view output);
SourceFacts ReadFfprobeSourceFacts(const FlatAnswer& answer);

}  // namespace quorvel::encode
