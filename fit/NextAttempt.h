// The rule that picks the next attempt of an encode from the attempts so far:
// the same for every host that runs encodes (quorvel-cli, the page). Pure:
// figures in, a small decision out; no figure, however absurd, reaches an
// undefined operation.
//
// The contract:
// - The video's budget is the target less the margin and the bytes besides
//   the video: the plan's, or where the attempt's video stream was measured
//   and the rest of its file came out larger, that rest.
// - Over the target: the next rate is the last one scaled by the video's
//   budget over the video bytes the attempt wrote, less half the margin
//   again, rounded down, and always at least 1 bit/s below every rate that
//   came out over. After kMostAttemptsOverTarget attempts over the target,
//   or where that rate is below the encoder's lowest, no attempt fits.
// - At most the target, but more than the margin + kFarUnderPercent under it,
//   and below the source's own rate: the rate scaled up by the same measure,
//   aiming at the budget, never above the source's own rate nor at a rate that
//   came out over; at most kMostRaises raises. A raise that came out over, or
//   that gained less than kLeastRaiseGainPercent of the target over the best
//   file that fits, ends the encode.
// - A file of the same bytes as the attempt before it, whose rate was at
//   least kLeastRateChangePercent away, ends the encode: the encoder ignores the
//   rate asked (or, raised, can spend no more), so another rate would write
//   it again.
// - Whenever the encode ends, the file kept is the largest one at most the
//   target; none of them: no attempt fits.
// A raise is an attempt after one that fits, whatever it came out at. So an
// encode makes at most kMostAttemptsInAll attempts: up to
// kMostAttemptsOverTarget - 1 over the target, the one that fits and
// kMostRaises raises, or kMostAttemptsOverTarget over and none fits; any
// other history ends there too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"

namespace quorvel::fit {

inline constexpr int kMostAttemptsOverTarget = 4;
inline constexpr int kMostRaises = 2;
inline constexpr int kMostAttemptsInAll = kMostAttemptsOverTarget + kMostRaises;
// Encoders land a little under their rate; this far under the margin, the
// file leaves enough unused for another attempt to pay.
inline constexpr double kFarUnderPercent = 3.0;
inline constexpr double kLeastRaiseGainPercent = 1.0;
// Encoders take their rate in coarse steps (ffmpeg's libx264 in whole
// kbit/s), so two rates this close may well write the same file.
inline constexpr double kLeastRateChangePercent = 5.0;

// What the encode aims at, from its plan.
struct AttemptGoal {
    std::int64_t targetBytes;  // 1 to kLargestTargetBytes
    double marginPercent;      // 0 to kLargestMarginPercent
    // The plan's shares besides the video's (its audio and container
    // bytes): the video's budget is the target less these and the margin.
    std::int64_t bytesBesidesVideo;
    // The source's own video rate where the plan is capped at it (or where
    // no raise may pass it); none: no cap.
    std::optional<std::int64_t> sourceVideoBitsPerSecond;
    double framesPerSecond;  // as encoded: the encoder's lowest rate grows with it
};

// One attempt's figures, as the encode measured them.
struct AttemptFigures {
    std::int64_t videoBitsPerSecond;  // asked of the encoder
    std::int64_t fileBytes;           // written
    // The video stream's bytes in the file; none: the file's bytes less the
    // plan's bytes besides the video.
    std::optional<std::int64_t> videoStreamBytes;
};

enum class AttemptStep {
    ENCODE_AGAIN,  // at the decision's rate
    KEEP,          // the decision's kept attempt, the largest file at most the target
    NONE_FITS,
};

enum class AttemptReason {
    OVER_TARGET,                // ENCODE_AGAIN at a lower rate
    FAR_UNDER_TARGET,           // ENCODE_AGAIN at a higher rate
    FITS,                       // within the margin + kFarUnderPercent under the target
    CAPPED_BY_SOURCE,           // far under, but the rate is the source's own
    NO_HIGHER_RATE,             // far under, but no rate to raise to between the last and the caps
    RAISE_GAINED_LITTLE,        // less than kLeastRaiseGainPercent of the target
    RAISE_CAME_OUT_OVER,        // over the target after a file that fits
    MOST_RAISES,                // still far under after kMostRaises raises
    MOST_ATTEMPTS_OVER_TARGET,  // kMostAttemptsOverTarget attempts over the target
    MOST_ATTEMPTS,              // kMostAttemptsInAll attempts, in a history the rule does not make
    RATE_IGNORED,               // the same bytes as the attempt before, at a rate 5 % or more away
    RATE_BELOW_LOWEST,          // the lower rate is below the encoder's lowest
    NO_ROOM,                    // the shares besides the video and the margin take the target
    NO_VIDEO_BYTES,             // the last file holds no more than the bytes besides the video
    INVALID_ATTEMPT,            // a rate of 0 or above the encoder's highest, an empty file or
                                // video stream, or a video stream larger than its file
    INVALID_GOAL,               // a figure of the goal outside its range, or not finite
    NO_ATTEMPTS,
};

struct AttemptDecision {
    AttemptStep step;
    AttemptReason reason;
    std::int64_t videoBitsPerSecond;  // ENCODE_AGAIN: the rate to ask for; else 0
    int keptAttempt;                  // KEEP: the attempt's index; else -1
    std::int64_t limitBitsPerSecond;  // RATE_BELOW_LOWEST: the encoder's lowest rate; else 0
};

// The next step after the attempts so far, the first one the plan's.
AttemptDecision PickNextAttempt(const AttemptGoal& goal, const ContainerProfile& profile,
                                std::span<const AttemptFigures> attempts);

// The goal of an encode of a plan that fits, at the frame rate it encodes
// at: the plan's target and margin, its audio and container bytes besides
// the video, and its source's own video rate as the cap (none where the
// plan knows none).
AttemptGoal AttemptGoalOfPlan(const FitResult& plan, double framesPerSecond);

// Whether a file of fileBytes is kept whatever its video stream holds: at
// most the target and within the margin + kFarUnderPercent under it, where
// the rule stops without scaling a rate, so the host need not measure it.
bool IsKeptWithoutMeasuring(const AttemptGoal& goal, std::int64_t fileBytes);

// Whether a file of fileBytes replaces the one a host keeps so far
// (keptFileBytes; none: it keeps none) while the rate moves: it fits and is
// larger, so that the file kept is always the largest that fits.
bool ReplacesKeptFile(const AttemptGoal& goal, std::int64_t fileBytes,
                      std::optional<std::int64_t> keptFileBytes);

}  // namespace quorvel::fit
