// Whether a video's frames come at a constant rate, told from their time
// stamps alone: the steps between consecutive frames' starts, in
// presentation order. A header cannot always tell: a variable-rate clip
// remuxed into Matroska has its rate and its average agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fit/SourceFacts.h"

namespace quorvel::fit {

// The steps between consecutive starts, in the stamps' ticks (whole ticks of
// the stream's time base).
struct FrameSteps {
    std::int64_t steps = 0;
    double shortest = 0;
    double longest = 0;
    // The largest whole number of ticks every stamp lies apart from the
    // first by (0 where unknown).
    double grain = 0;
};

// A stamp is a whole number of ticks, rounded from its frame's true time: a
// constant rate that is no whole number of ticks steps by the two whole
// numbers around it (1/30 s in Matroska's milliseconds: 33 and 34), never
// further apart than one tick. Any wider spread is the frames' own.
inline constexpr double kConstantSpreadTicks = 1;
// Stamps rounded to a coarser tick and carried into a finer time base fall
// on its grain (Matroska's milliseconds in MP4's 16000ths: steps of 528 and
// 544), and the grain is then the tick they were rounded to, provided the
// shortest step holds this many grains at least; a coarser grain is the
// frames' own spacing (frames dropped from 60 fps all fall on 1/60 s).
inline constexpr double kStepsPerRoundingGrain = 4;
// Two steps at least, so that there is a spread to tell.
inline constexpr std::int64_t kFewestFrameSteps = 2;

// CONSTANT where the longest step is within kConstantSpreadTicks of the
// shortest (in grains where the stamps were rounded to them), VARIABLE
// where it is further (a phone's varying rate, one long gap, a duplicated
// stamp), UNKNOWN with fewer than kFewestFrameSteps.
FrameRateKind FrameRateOfSteps(const FrameSteps& steps);

// Gathers FrameSteps from a stream's stamps as a file stores them, in
// decoding order: a frame that others depend on is stored before frames
// shown earlier, but never more than kReorderFrames ahead of them, so a
// window that long puts the stamps in presentation order without keeping
// them all.
class PresentationSteps {
public:
    // The decoders' deepest reordering (H.264's and HEVC's 16 frames), twice.
    static constexpr std::size_t kReorderFrames = 32;

    void Add(std::int64_t ticks);
    // A frame without a stamp: the steps around it are unknown, so all are.
    void AddUnstamped() { m_unstamped = true; }
    FrameSteps Steps() const;

private:
    std::vector<std::int64_t> m_window;  // a min-heap of the stamps not yet in order
    std::int64_t m_first = 0;
    std::uint64_t m_grain = 0;
    std::int64_t m_last = 0;
    bool m_any = false;
    bool m_unstamped = false;
    FrameSteps m_steps;
};

}  // namespace quorvel::fit
