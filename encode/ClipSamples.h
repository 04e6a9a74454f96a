// Where the short samples go that stand for a clip when its best height is
// measured: few and short, so that the measuring costs a small share of the
// encode, and spread over the clip, so that one scene does not decide.
#pragma once

#include <vector>

namespace quorvel::encode {

// Each sample is cut from the source once, encoded at every candidate
// height in two passes and compared with the source. Measured with ffmpeg
// 5.1 on two cores, at a share of 2 %, that took 16 % of the processor time
// of the two-pass encode of the whole clip (libx264: 640x360, 120 s at
// 300 kbit/s, 4 heights, 8.8 s against 56.5 s; 1280x720, 60 s at
// 800 kbit/s, 7 heights, 13.9 s against 87.8 s). Below 50 s the shortest
// sample is more than the share, but its time is small however it compares.
inline constexpr double kSampledShareOfClip = 0.02;
inline constexpr int kMostSamples = 3;
// The rate control of an encoder needs a few dozen frames to settle: below a
// second, the first frame's cost would decide.
inline constexpr double kShortestSampleSeconds = 1.0;
inline constexpr double kLongestSampleSeconds = 2.0;

struct ClipSample {
    double startSeconds = 0;  // from the clip's start
    double seconds = 0;
    bool wholeClip = false;  // the clip itself, read from start to end
};

// The samples for a clip of that length: up to kMostSamples of 1 to 2 s, in
// total the share of the clip (at least one shortest sample, at most the
// most samples at their longest), each centred in an equal part of the clip,
// starts and lengths in whole milliseconds. A clip no longer than the longest
// sample is measured whole, once; none for a length that is not positive
// and finite.
std::vector<ClipSample> PlaceSamples(double clipSeconds);

}  // namespace quorvel::encode
