// The page's encode asks the fit's rule for its next attempt
// (fit::PickNextAttempt, as quorvel-cli's --encode does) and gets the
// decision back as JSON.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fit/NextAttempt.h"

namespace quorvel::web {

// Each attempt as three figures: the video rate asked for, the file's
// bytes, the video stream's bytes (NaN: not known).
inline constexpr std::size_t kAttemptFigures = 3;

// {"step":"again"|"keep"|"none","reason":"over_target"|...,"video_bps":N,
// "kept":I,"lowest_bps":N}, or {"step":"none","reason":"unknown_profile"}
// for a key no profile has. A figure out of its range is an invalid attempt,
// as the rule tells.
std::string NextAttemptJson(std::string_view profileKey, const fit::AttemptGoal& goal,
                            std::span<const double> attemptFigures);

}  // namespace quorvel::web
