// The page's encode asks the fit's rule for its next attempt
// (fit::PickNextAttempt, as quorvel-cli's --encode does) and gets the
// decision back as JSON.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "fit/NextAttempt.h"

namespace quorvel::web {

// The goal's figures, first in the module's list, and then each attempt's,
// by name in the list's order: the page data carries the names, the block
// carries the goal under them (GoalJson), and the page writes the list
// from its records by them.
enum GoalFigure : std::size_t {
    TARGET_BYTES,
    MARGIN_PERCENT,
    BYTES_BESIDES_VIDEO,
    SOURCE_VIDEO_BPS,  // 0: no cap
    FRAMES_PER_SECOND,
    GOAL_FIGURES
};
inline constexpr std::string_view kGoalFigureNames[GOAL_FIGURES] = {
    "target_bytes", "margin_percent", "bytes_besides_video", "source_video_bps", "frames_per_second"};

enum AttemptFigure : std::size_t {
    VIDEO_BPS,           // the video rate asked for
    FILE_BYTES,          // the file's bytes
    VIDEO_STREAM_BYTES,  // NaN: not known
    ATTEMPT_FIGURES
};
inline constexpr std::size_t kAttemptFigures = ATTEMPT_FIGURES;
inline constexpr std::string_view kAttemptFigureNames[ATTEMPT_FIGURES] = {"video_bps", "bytes",
                                                                          "video_bytes"};

// The goal as the block carries it, keyed by kGoalFigureNames.
std::string GoalJson(const fit::AttemptGoal& goal);

// The goal of the first GOAL_FIGURES of a list; a figure out of its range
// is refused by the rule as the goal's figure out of range.
fit::AttemptGoal ReadGoalFigures(std::span<const double> figures);

// The decision's step as its word.
std::string_view StepKey(fit::AttemptStep step);

// {"step":"again"|"keep"|"none","reason":"over_target"|...,"video_bps":N,
// "kept":I,"lowest_bps":N,"measure":B,"replaces_kept":B}, or
// {"step":"none","reason":"unknown_profile"} for a key no profile has. A
// figure out of its range is an invalid attempt, as the rule tells.
// "measure": the last attempt's video stream bytes are not known and the
// rule would scale by them (fit::IsKeptWithoutMeasuring does not hold):
// measured, they make a better decision. "replaces_kept": the last file
// replaces the largest that fits before it (fit::ReplacesKeptFile).
std::string NextAttemptJson(std::string_view profileKey, const fit::AttemptGoal& goal,
                            std::span<const double> attemptFigures);

}  // namespace quorvel::web
