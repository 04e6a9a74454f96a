#include "fit/NextAttempt.h"

#include <algorithm>
#include <cmath>

#include "fit/FitPlan.h"
#include "fit/TargetSize.h"

namespace quorvel::fit {

namespace {

// Far above any rate an encoder takes, far below int64's end.
constexpr double kLargestScaledRate = 0x1p62;

bool IsValid(const AttemptGoal& goal) {
    const bool marginInRange = goal.marginPercent >= 0.0 && goal.marginPercent <= kLargestMarginPercent;
    const bool framesPerSecondInRange = goal.framesPerSecond > 0.0 && std::isfinite(goal.framesPerSecond);
    return goal.targetBytes >= 1 && goal.targetBytes <= static_cast<std::int64_t>(kLargestTargetBytes) &&
           marginInRange && goal.bytesBesidesVideo >= 0 && framesPerSecondInRange &&
           (!goal.sourceVideoBitsPerSecond || *goal.sourceVideoBitsPerSecond >= 1);
}

bool IsValid(const AttemptFigures& attempt, const ContainerProfile& profile) {
    if (attempt.videoBitsPerSecond < 1 ||
        attempt.videoBitsPerSecond > profile.video.rates.highestBitsPerSecond)
        return false;
    if (attempt.fileBytes < 1) return false;
    return !attempt.videoStreamBytes ||
           (*attempt.videoStreamBytes >= 1 && *attempt.videoStreamBytes <= attempt.fileBytes);
}

bool Fits(const AttemptFigures& attempt, const AttemptGoal& goal) {
    return attempt.fileBytes <= goal.targetBytes;
}

// The index of the largest file at most the target, or -1.
int LargestFitting(std::span<const AttemptFigures> attempts, const AttemptGoal& goal) {
    int largest = -1;
    for (std::size_t i = 0; i < attempts.size(); ++i)
        if (Fits(attempts[i], goal) &&
            (largest < 0 || attempts[i].fileBytes > attempts[static_cast<std::size_t>(largest)].fileBytes))
            largest = static_cast<int>(i);
    return largest;
}

AttemptDecision EncodeAgain(AttemptReason reason, std::int64_t videoBitsPerSecond) {
    return {AttemptStep::ENCODE_AGAIN, reason, videoBitsPerSecond, -1, 0};
}
AttemptDecision Stop(AttemptReason reason, int keptAttempt, std::int64_t limitBitsPerSecond = 0) {
    if (keptAttempt < 0) return {AttemptStep::NONE_FITS, reason, 0, -1, limitBitsPerSecond};
    return {AttemptStep::KEEP, reason, 0, keptAttempt, limitBitsPerSecond};
}

// The last rate scaled by the video's budget over the video bytes written,
// times the factor, rounded down; 0 where it cannot be worked out.
std::int64_t ScaledRate(const AttemptFigures& last, std::int64_t videoBytes, std::int64_t budgetBytes,
                        double factor) {
    const double scaled =
        std::floor(static_cast<double>(last.videoBitsPerSecond) *
                   (static_cast<double>(budgetBytes) / static_cast<double>(videoBytes)) * factor);
    if (!(scaled >= 0.0)) return 0;  // NaN too
    return static_cast<std::int64_t>(std::min(scaled, kLargestScaledRate));
}

// Whether the last attempt wrote the same bytes as the one before it at a
// rate far enough from its own.
bool RateIgnored(std::span<const AttemptFigures> attempts) {
    if (attempts.size() < 2) return false;
    const AttemptFigures& last = attempts.back();
    const AttemptFigures& before = attempts[attempts.size() - 2];
    const double larger = static_cast<double>(std::max(before.videoBitsPerSecond, last.videoBitsPerSecond));
    const double change = std::abs(static_cast<double>(before.videoBitsPerSecond - last.videoBitsPerSecond));
    return before.fileBytes == last.fileBytes && change * 100.0 >= kLeastRateChangePercent * larger;
}

}  // namespace

AttemptDecision PickNextAttempt(const AttemptGoal& goal, const ContainerProfile& profile,
                                std::span<const AttemptFigures> attempts) {
    if (!IsValid(goal)) return Stop(AttemptReason::INVALID_GOAL, -1);
    if (attempts.empty()) return Stop(AttemptReason::NO_ATTEMPTS, -1);
    for (std::size_t i = 0; i < attempts.size(); ++i)
        if (!IsValid(attempts[i], profile))
            return Stop(AttemptReason::INVALID_ATTEMPT, LargestFitting(attempts.first(i), goal));

    const int attemptCount = static_cast<int>(attempts.size());
    const AttemptFigures& last = attempts.back();
    const int best = LargestFitting(attempts, goal);
    const int bestBeforeLast = LargestFitting(attempts.first(attempts.size() - 1), goal);
    if (RateIgnored(attempts)) return Stop(AttemptReason::RATE_IGNORED, best);
    int overCount = 0;
    int raiseCount = 0;
    std::int64_t lowestRateOver = profile.video.rates.highestBitsPerSecond;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        if (!Fits(attempts[i], goal)) {
            ++overCount;
            lowestRateOver = std::min(lowestRateOver, attempts[i].videoBitsPerSecond - 1);
        }
        if (i > 0 && Fits(attempts[i - 1], goal)) ++raiseCount;
    }

    const std::int64_t marginBytes = static_cast<std::int64_t>(
        std::ceil(static_cast<double>(goal.targetBytes) * goal.marginPercent / 100.0));
    // Where the video stream was measured, the rest of the file is known too:
    // a container or an audio stream larger than planned leaves the video
    // less, or a lower rate would write the same file over again.
    const std::int64_t besidesVideo =
        last.videoStreamBytes ? std::max(goal.bytesBesidesVideo, last.fileBytes - *last.videoStreamBytes)
                              : goal.bytesBesidesVideo;
    const std::int64_t budgetBytes = goal.targetBytes - marginBytes - besidesVideo;
    const std::int64_t videoBytes =
        last.videoStreamBytes ? *last.videoStreamBytes : last.fileBytes - goal.bytesBesidesVideo;
    const std::int64_t lowestRate =
        std::max<std::int64_t>(LowestVideoBitsPerSecond(profile, goal.framesPerSecond), 1);

    if (!Fits(last, goal)) {
        if (bestBeforeLast >= 0) return Stop(AttemptReason::RAISE_CAME_OUT_OVER, best);
        if (overCount >= kMostAttemptsOverTarget) return Stop(AttemptReason::MOST_ATTEMPTS_OVER_TARGET, best);
        if (budgetBytes < 1) return Stop(AttemptReason::NO_ROOM, best);
        if (videoBytes < 1) return Stop(AttemptReason::NO_VIDEO_BYTES, best);
        // Below every rate that came out over, even where the scaling rounds to the same.
        const std::int64_t lower = std::min(
            ScaledRate(last, videoBytes, budgetBytes, 1.0 - goal.marginPercent / 200.0), lowestRateOver);
        if (lower < lowestRate) return Stop(AttemptReason::RATE_BELOW_LOWEST, best, lowestRate);
        return EncodeAgain(AttemptReason::OVER_TARGET, lower);
    }

    // The last was a raise: it must gain enough over what fitted before it.
    if (attempts.size() > 1 && Fits(attempts[attempts.size() - 2], goal)) {
        const double gain = static_cast<double>(last.fileBytes -
                                                attempts[static_cast<std::size_t>(bestBeforeLast)].fileBytes);
        if (gain * 100.0 < kLeastRaiseGainPercent * static_cast<double>(goal.targetBytes))
            return Stop(AttemptReason::RAISE_GAINED_LITTLE, best);
    }
    if (IsKeptWithoutMeasuring(goal, last.fileBytes)) return Stop(AttemptReason::FITS, best);
    const std::optional<std::int64_t>& sourceRate = goal.sourceVideoBitsPerSecond;
    if (sourceRate && last.videoBitsPerSecond >= *sourceRate)
        return Stop(AttemptReason::CAPPED_BY_SOURCE, best);
    if (raiseCount >= kMostRaises) return Stop(AttemptReason::MOST_RAISES, best);
    if (budgetBytes < 1) return Stop(AttemptReason::NO_ROOM, best);
    if (videoBytes < 1) return Stop(AttemptReason::NO_VIDEO_BYTES, best);
    std::int64_t higher = std::min(ScaledRate(last, videoBytes, budgetBytes, 1.0), lowestRateOver);
    if (sourceRate) higher = std::min(higher, *sourceRate);
    if (higher <= last.videoBitsPerSecond || higher < lowestRate)
        return Stop(AttemptReason::NO_HIGHER_RATE, best);
    if (attemptCount >= kMostAttemptsInAll) return Stop(AttemptReason::MOST_ATTEMPTS, best);
    return EncodeAgain(AttemptReason::FAR_UNDER_TARGET, higher);
}

AttemptGoal AttemptGoalOfPlan(const FitResult& plan, double framesPerSecond) {
    return {.targetBytes = plan.targetBytes,
            .marginPercent = plan.marginPercent,
            .bytesBesidesVideo = plan.audioBytes + plan.overheadBytes + plan.subtitleBytes,
            .sourceVideoBitsPerSecond = plan.sourceVideoBitsPerSecond > 0
                                            ? std::optional(plan.sourceVideoBitsPerSecond)
                                            : std::nullopt,
            .framesPerSecond = framesPerSecond};
}

bool IsKeptWithoutMeasuring(const AttemptGoal& goal, std::int64_t fileBytes) {
    // As the rule's own test of a file that fits, so that the two never part.
    const double shortfall = static_cast<double>(goal.targetBytes) - static_cast<double>(fileBytes);
    return fileBytes >= 1 && fileBytes <= goal.targetBytes &&
           shortfall * 100.0 <=
               (goal.marginPercent + kFarUnderPercent) * static_cast<double>(goal.targetBytes);
}

bool ReplacesKeptFile(const AttemptGoal& goal, std::int64_t fileBytes,
                      std::optional<std::int64_t> keptFileBytes) {
    return fileBytes >= 1 && fileBytes <= goal.targetBytes && (!keptFileBytes || fileBytes > *keptFileBytes);
}

}  // namespace quorvel::fit
