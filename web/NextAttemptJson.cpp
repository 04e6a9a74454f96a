/*
 * Answers the page's request for its next encode attempt. It finds the profile, turns the flat
 * list of figures into triples of attempt figures, and passes them with the goal to
 * PickNextAttempt. It then writes the decision's step, reason and three numbers as one JSON
 * object. The step and reason enums are mapped to fixed keys that the page's script reads.
 */
#include "web/NextAttemptJson.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/JsonText.h"

#include "fit/ContainerProfile.h"

namespace quorvel::web {

namespace {

std::string_view StepKey(fit::AttemptStep step) {
    switch (step) {
        case fit::AttemptStep::ENCODE_AGAIN:
            return "again";
        case fit::AttemptStep::KEEP:
            return "keep";
        case fit::AttemptStep::NONE_FITS:
            return "none";
    }
    // Reached only for a value outside the listed enumerators. Such a value is reported as "none".
    return "none";
}

std::string_view ReasonKey(fit::AttemptReason reason) {
    using fit::AttemptReason;
    switch (reason) {
        case AttemptReason::OVER_TARGET:
            return "over_target";
        case AttemptReason::FAR_UNDER_TARGET:
            return "far_under_target";
        case AttemptReason::FITS:
            return "fits";
        case AttemptReason::CAPPED_BY_SOURCE:
            return "capped_by_source";
        case AttemptReason::NO_HIGHER_RATE:
            return "no_higher_rate";
        case AttemptReason::RAISE_GAINED_LITTLE:
            return "raise_gained_little";
        case AttemptReason::RAISE_CAME_OUT_OVER:
            return "raise_came_out_over";
        case AttemptReason::MOST_RAISES:
            return "most_raises";
        case AttemptReason::MOST_ATTEMPTS_OVER_TARGET:
            return "most_attempts_over_target";
        case AttemptReason::MOST_ATTEMPTS:
            return "most_attempts";
        case AttemptReason::RATE_BELOW_LOWEST:
            return "rate_below_lowest";
        case AttemptReason::NO_ROOM:
            return "no_room";
        case AttemptReason::NO_VIDEO_BYTES:
            return "no_video_bytes";
        case AttemptReason::INVALID_ATTEMPT:
            return "invalid_attempt";
        case AttemptReason::INVALID_GOAL:
            return "invalid_goal";
        case AttemptReason::NO_ATTEMPTS:
            return "no_attempts";
    }
    // A reason outside the listed enumerators is reported as an invalid attempt.
    return "invalid_attempt";
}

// A whole figure a double holds exactly; anything else is no figure, which
// the rule refuses as an invalid attempt (0).
std::int64_t Whole(double figure) {
    // 2^53 is the largest magnitude up to which a double holds every whole number exactly.
    constexpr double kMostExact = 9007199254740992.0;
    // The negated range test also catches NaN, since every comparison with NaN is false. For
    // example, 1.5 gives 0, and 3e16 gives 0.
    if (!(figure >= -kMostExact && figure <= kMostExact) || std::floor(figure) != figure) return 0;
    return static_cast<std::int64_t>(figure);
}

}  // namespace

std::string NextAttemptJson(std::string_view profileKey, const fit::AttemptGoal& goal,
                            std::span<const double> attemptFigures) {
    // The page's attempts are its own encodes, of a row of either maker.
    const fit::ContainerProfile* profile = fit::FindContainerProfileOfEitherMaker(profileKey);
    // An unknown key returns before any figures are read.
    if (profile == nullptr) return R"({"step":"none","reason":"unknown_profile"})";
    std::vector<fit::AttemptFigures> attempts;
    // Only whole triples are taken, and one or two trailing figures are ignored. For example, 7
    // figures give 2 attempts.
    for (std::span<const double> rest = attemptFigures; rest.size() >= kAttemptFigures;
         rest = rest.subspan(kAttemptFigures)) {
        attempts.push_back(
            {.videoBitsPerSecond = Whole(rest[0]),
             .fileBytes = Whole(rest[1]),
             .videoStreamBytes = std::isnan(rest[2]) ? std::nullopt : std::optional(Whole(rest[2]))});
    }
    const fit::AttemptDecision decision = fit::PickNextAttempt(goal, *profile, attempts);
    std::string out = "{\"step\":";
    // The step is the object's first member, so the members after it can each start with a comma.
    AppendJsonString(out, StepKey(decision.step), JsonEscaping::HTML_SAFE);
    AppendJsonMember(out, "reason", ReasonKey(decision.reason), JsonEscaping::HTML_SAFE);
    // The three numbers are written unquoted as integers from to_string.
    AppendJsonValueMember(out, "video_bps", std::to_string(decision.videoBitsPerSecond));
    AppendJsonValueMember(out, "kept", std::to_string(decision.keptAttempt));
    AppendJsonValueMember(out, "lowest_bps", std::to_string(decision.limitBitsPerSecond));
    out += '}';
    return out;
}

}  // namespace quorvel::web
