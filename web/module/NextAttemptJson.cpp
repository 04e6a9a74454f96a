#include "web/module/NextAttemptJson.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/DecimalText.h"
#include "core/JsonText.h"

#include "fit/ContainerProfile.h"

namespace quorvel::web {

std::string_view StepKey(fit::AttemptStep step) {
    switch (step) {
        case fit::AttemptStep::ENCODE_AGAIN:
            return "again";
        case fit::AttemptStep::KEEP:
            return "keep";
        case fit::AttemptStep::NONE_FITS:
            return "none";
    }
    return "none";
}

namespace {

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
        case AttemptReason::RATE_IGNORED:
            return "rate_ignored";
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
    return "invalid_attempt";
}

// A whole figure a double holds exactly; anything else is no figure, which
// the rule refuses as an invalid attempt (0).
std::int64_t Whole(double figure) {
    constexpr double kMostExact = 9007199254740992.0;
    if (!(figure >= -kMostExact && figure <= kMostExact) || std::floor(figure) != figure) return 0;
    return static_cast<std::int64_t>(figure);
}

// JSON has no NaN: the page reads null as one, which the rule refuses.
std::string Real(double figure) {
    return std::isfinite(figure) ? ShortestDecimalText(figure) : "null";
}

}  // namespace

std::string NextAttemptJson(std::string_view profileKey, const fit::AttemptGoal& goal,
                            std::span<const double> attemptFigures) {
    // The page's attempts are its own encodes, of a row of either maker.
    const fit::ContainerProfile* profile = fit::FindContainerProfileOfEitherMaker(profileKey);
    if (profile == nullptr) return R"({"step":"none","reason":"unknown_profile"})";
    std::vector<fit::AttemptFigures> attempts;
    for (std::span<const double> rest = attemptFigures; rest.size() >= kAttemptFigures;
         rest = rest.subspan(kAttemptFigures)) {
        attempts.push_back({.videoBitsPerSecond = Whole(rest[VIDEO_BPS]),
                            .fileBytes = Whole(rest[FILE_BYTES]),
                            .videoStreamBytes = std::isnan(rest[VIDEO_STREAM_BYTES])
                                                    ? std::nullopt
                                                    : std::optional(Whole(rest[VIDEO_STREAM_BYTES]))});
    }
    const fit::AttemptDecision decision = fit::PickNextAttempt(goal, *profile, attempts);
    // The file rules of the last attempt, for a host that measures a file
    // only where the rule needs it and keeps only the largest that fits.
    bool measure = false;
    bool replacesKept = false;
    if (!attempts.empty()) {
        const fit::AttemptFigures& last = attempts.back();
        measure = !last.videoStreamBytes && !fit::IsKeptWithoutMeasuring(goal, last.fileBytes);
        std::optional<std::int64_t> kept;
        for (std::size_t i = 0; i + 1 < attempts.size(); ++i)
            if (fit::ReplacesKeptFile(goal, attempts[i].fileBytes, kept)) kept = attempts[i].fileBytes;
        replacesKept = fit::ReplacesKeptFile(goal, last.fileBytes, kept);
    }
    std::string out = "{\"step\":";
    AppendJsonString(out, StepKey(decision.step), JsonEscaping::HTML_SAFE);
    AppendJsonMember(out, "reason", ReasonKey(decision.reason), JsonEscaping::HTML_SAFE);
    AppendJsonValueMember(out, "video_bps", std::to_string(decision.videoBitsPerSecond));
    AppendJsonValueMember(out, "kept", std::to_string(decision.keptAttempt));
    AppendJsonValueMember(out, "lowest_bps", std::to_string(decision.limitBitsPerSecond));
    AppendJsonValueMember(out, "measure", measure ? "true" : "false");
    AppendJsonValueMember(out, "replaces_kept", replacesKept ? "true" : "false");
    out += '}';
    return out;
}

std::string GoalJson(const fit::AttemptGoal& goal) {
    // Every figure as a double: whole byte counts below 2^53 print whole.
    const double figures[GOAL_FIGURES] = {static_cast<double>(goal.targetBytes), goal.marginPercent,
                                          static_cast<double>(goal.bytesBesidesVideo),
                                          static_cast<double>(goal.sourceVideoBitsPerSecond.value_or(0)),
                                          goal.framesPerSecond};
    std::string out;
    for (std::size_t i = 0; i < GOAL_FIGURES; ++i) {
        out += i == 0 ? "{\"" : ",\"";
        out += kGoalFigureNames[i];
        out += "\":";
        out += Real(figures[i]);
    }
    return out + '}';
}

fit::AttemptGoal ReadGoalFigures(std::span<const double> figures) {
    double goal[GOAL_FIGURES] = {};
    for (std::size_t i = 0; i < GOAL_FIGURES && i < figures.size(); ++i) goal[i] = figures[i];
    // Out of the 64 bits' range is refused by the rule as the goal's figure out of range.
    const auto whole = [](double figure) -> std::int64_t {
        return figure >= -9.2e18 && figure <= 9.2e18 ? static_cast<std::int64_t>(figure) : -1;
    };
    const double sourceRate = goal[SOURCE_VIDEO_BPS];
    return {.targetBytes = whole(goal[TARGET_BYTES]),
            .marginPercent = goal[MARGIN_PERCENT],
            .bytesBesidesVideo = whole(goal[BYTES_BESIDES_VIDEO]),
            .sourceVideoBitsPerSecond = sourceRate > 0 && sourceRate <= 9.2e18
                                            ? std::optional(static_cast<std::int64_t>(sourceRate))
                                            : std::nullopt,
            .framesPerSecond = goal[FRAMES_PER_SECOND]};
}

}  // namespace quorvel::web
