// The next attempt's rate on attempt histories worked by hand, with rates of
// round bounds of their own, so that the cases do not move when the measured
// profiles do.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "fit/ContainerProfile.h"
#include "fit/NextAttempt.h"
#include "fit/TargetSize.h"

using namespace quorvel::fit;

namespace {

// At 25 fps the lowest rate is 400 * 25 = 10000 bit/s; at 5 fps 2000.
constexpr ContainerProfile kRoundRatesProfile = [] {
    ContainerProfile profile = kDefaultContainerProfile;
    profile.video.rates = {
        .lowestBitsPerSecond = 1000, .lowestBitsPerFrame = 400, .highestBitsPerSecond = 10000000};
    return profile;
}();

// 1 % of 1000000 is 10000 bytes of margin; the video's budget is
// 1000000 - 10000 - 50000 = 940000 bytes. Far under: more than 4 % under,
// below 960000 bytes; a raise gains enough from 10000 bytes.
constexpr AttemptGoal kGoal{.targetBytes = 1000000,
                            .marginPercent = 1.0,
                            .bytesBesidesVideo = 50000,
                            .sourceVideoBitsPerSecond = std::nullopt,
                            .framesPerSecond = 25.0};

AttemptGoal GoalWith(void (*change)(AttemptGoal&)) {
    AttemptGoal goal = kGoal;
    change(goal);
    return goal;
}

AttemptDecision Again(AttemptReason reason, std::int64_t rate) {
    return {AttemptStep::ENCODE_AGAIN, reason, rate, -1, 0};
}
AttemptDecision Keep(AttemptReason reason, int attempt) {
    return {AttemptStep::KEEP, reason, 0, attempt, 0};
}
AttemptDecision NoneFits(AttemptReason reason, std::int64_t limit = 0) {
    return {AttemptStep::NONE_FITS, reason, 0, -1, limit};
}

void ExpectDecision(const AttemptDecision& decision, const AttemptDecision& expected) {
    EXPECT_EQ(decision.step, expected.step);
    EXPECT_EQ(decision.reason, expected.reason);
    EXPECT_EQ(decision.videoBitsPerSecond, expected.videoBitsPerSecond);
    EXPECT_EQ(decision.keptAttempt, expected.keptAttempt);
    EXPECT_EQ(decision.limitBitsPerSecond, expected.limitBitsPerSecond);
}

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct HistoryRow {
    const char* name;
    AttemptGoal goal;
    std::vector<AttemptFigures> attempts;
    AttemptDecision expected;
};

// Worked by hand, the video's budget 940000 bytes:
//   over_by_2_percent: 1020000 bytes, the video's estimated at 1020000 - 50000
//     = 970000; 250000 * 940000 / 970000 = 242268.04, less half the margin
//     (* 0.995) 241056.70, rounded down 241056 bit/s
//   over_measured: the video stream measured at 980000 bytes:
//     250000 * 940000 / 980000 * 0.995 = 238596.94, so 238596
//   far_under: 900000 bytes, the video's 850000; 200000 * 940000 / 850000
//     = 221176.47, so 221176; raised again from 950000 bytes (900000 of
//     video): 221176 * 940000 / 900000 = 231006.04, so 231006
//   just_far_under: 959999 bytes, 909999 of video: 258242.04, so 258242
//   over_then_far_under: 301000 * 940000 / 1000000 * 0.995 = 281525.30; from
//     281525, 900000 bytes make 311333.53, above 301000, which came out over
//   below_lowest: 10100 * 940000 / 970000 * 0.995 = 9738.69, below
//     400 * 25 = 10000; at 5 fps the lowest is 2000
//   over_though_the_video_met_its_budget: 90000 bytes besides the video
//     stream, not 50000: 250000 * 900000 / 930000 * 0.995 = 240725.80;
//     at margin 0, 60000 besides: 250000 * 940000 / 990000 = 237373.74
//   over_with_less_besides_the_video: 20000 besides, the plan's 50000
//     stand: 250000 * 940000 / 1000000 * 0.995 = 233825
//   far_under_though_the_container_took_more: 100000 besides:
//     200000 * 890000 / 800000 = 222500
//   back_to_a_rate_over: 250000 * 940000 / 900000 * 0.995 = 259805.56,
//     above 240000, which came out over
// clang-format off
const std::vector<HistoryRow> kHistoryRows = {
    {"fits_well", kGoal, {{250000, 985000, {}}}, Keep(AttemptReason::FITS, 0)},
    {"fits_at_the_target", kGoal, {{250000, 1000000, {}}}, Keep(AttemptReason::FITS, 0)},
    {"fits_at_margin_plus_3_percent_under", kGoal, {{250000, 960000, {}}}, Keep(AttemptReason::FITS, 0)},
    {"just_far_under", kGoal, {{250000, 959999, {}}}, Again(AttemptReason::FAR_UNDER_TARGET, 258242)},

    {"over_by_2_percent", kGoal, {{250000, 1020000, {}}}, Again(AttemptReason::OVER_TARGET, 241056)},
    {"over_by_1_byte", kGoal, {{250000, 1000001, {}}}, Again(AttemptReason::OVER_TARGET, 246131)},
    {"over_measured", kGoal, {{250000, 1020000, 980000}}, Again(AttemptReason::OVER_TARGET, 238596)},
    // The container took more than planned: the video gives up what it took.
    {"over_though_the_video_met_its_budget", kGoal, {{250000, 1020000, 930000}},
     Again(AttemptReason::OVER_TARGET, 240725)},
    {"over_at_margin_0", GoalWith([](AttemptGoal& g) { g.marginPercent = 0.0; }), {{250000, 1050000, 990000}},
     Again(AttemptReason::OVER_TARGET, 237373)},
    // The rest of the file smaller than planned: the plan's share stands.
    {"over_with_less_besides_the_video", kGoal, {{250000, 1020000, 1000000}},
     Again(AttemptReason::OVER_TARGET, 233825)},
    {"far_under_though_the_container_took_more", kGoal, {{200000, 900000, 800000}},
     Again(AttemptReason::FAR_UNDER_TARGET, 222500)},
    {"back_to_a_rate_over", kGoal, {{240000, 1001000, {}}, {250000, 1001000, 900000}},
     Again(AttemptReason::OVER_TARGET, 239999)},
    {"over_three_times", kGoal, {{250000, 1020000, {}}, {241056, 1010000, {}}, {235000, 1020000, {}}},
     Again(AttemptReason::OVER_TARGET, 226593)},
    {"over_four_times", kGoal,
     {{250000, 1020000, {}}, {241056, 1010000, {}}, {235000, 1020000, {}}, {226593, 1001000, {}}},
     NoneFits(AttemptReason::MOST_ATTEMPTS_OVER_TARGET)},
    {"over_then_fits", kGoal, {{250000, 1020000, {}}, {241056, 990000, {}}}, Keep(AttemptReason::FITS, 1)},
    {"below_lowest", kGoal, {{10100, 1020000, {}}}, NoneFits(AttemptReason::RATE_BELOW_LOWEST, 10000)},
    {"below_lowest_at_5_fps_is_not", GoalWith([](AttemptGoal& g) { g.framesPerSecond = 5.0; }),
     {{10100, 1020000, {}}}, Again(AttemptReason::OVER_TARGET, 9738)},
    {"over_at_1_bit_per_second", kGoal, {{1, 1020000, {}}}, NoneFits(AttemptReason::RATE_BELOW_LOWEST, 10000)},

    {"far_under", kGoal, {{200000, 900000, {}}}, Again(AttemptReason::FAR_UNDER_TARGET, 221176)},
    {"raise_fits", kGoal, {{200000, 900000, {}}, {221176, 985000, {}}}, Keep(AttemptReason::FITS, 1)},
    {"raise_still_far_under", kGoal, {{200000, 900000, {}}, {221176, 950000, {}}},
     Again(AttemptReason::FAR_UNDER_TARGET, 231006)},
    {"raised_twice_still_far_under", kGoal, {{200000, 900000, {}}, {221176, 925000, {}}, {237606, 950000, {}}},
     Keep(AttemptReason::MOST_RAISES, 2)},
    {"raise_gained_less_than_1_percent", kGoal, {{200000, 900000, {}}, {221176, 909999, {}}},
     Keep(AttemptReason::RAISE_GAINED_LITTLE, 1)},
    {"raise_gained_1_percent", kGoal, {{200000, 900000, {}}, {221176, 910000, {}}},
     Again(AttemptReason::FAR_UNDER_TARGET, 241750)},
    {"raise_wrote_less", kGoal, {{200000, 900000, {}}, {221176, 899000, {}}},
     Keep(AttemptReason::RAISE_GAINED_LITTLE, 0)},
    {"raise_came_out_over", kGoal, {{200000, 900000, {}}, {221176, 1001000, {}}},
     Keep(AttemptReason::RAISE_CAME_OUT_OVER, 0)},
    {"far_under_capped_by_source", GoalWith([](AttemptGoal& g) { g.sourceVideoBitsPerSecond = 200000; }),
     {{200000, 900000, {}}}, Keep(AttemptReason::CAPPED_BY_SOURCE, 0)},
    {"raise_stops_at_the_source", GoalWith([](AttemptGoal& g) { g.sourceVideoBitsPerSecond = 210000; }),
     {{200000, 900000, {}}}, Again(AttemptReason::FAR_UNDER_TARGET, 210000)},
    {"over_then_far_under", kGoal, {{301000, 1050000, {}}, {281525, 900000, {}}},
     Again(AttemptReason::FAR_UNDER_TARGET, 300999)},
    {"over_then_far_under_just_below_it", kGoal, {{300000, 1050000, {}}, {299999, 900000, {}}},
     Keep(AttemptReason::NO_HIGHER_RATE, 1)},
    {"far_under_at_the_highest", kGoal, {{10000000, 900000, {}}}, Keep(AttemptReason::NO_HIGHER_RATE, 0)},
    // No history the rule makes, yet it ends within kMostAttemptsInAll.
    {"five_over_then_far_under", kGoal,
     {{250000, 1020000, {}}, {250000, 1020000, {}}, {250000, 1020000, {}}, {250000, 1020000, {}},
      {250000, 1020000, {}}, {200000, 900000, {}}},
     Keep(AttemptReason::MOST_ATTEMPTS, 5)},
    {"four_over_then_far_under", kGoal,
     {{250000, 1020000, {}}, {250000, 1020000, {}}, {250000, 1020000, {}}, {250000, 1020000, {}},
      {200000, 900000, {}}},
     Again(AttemptReason::FAR_UNDER_TARGET, 221176)},

    // An encoder that writes the same file whatever rate it is asked for.
    {"same_bytes_at_a_lower_rate", kGoal, {{250000, 1020000, {}}, {200000, 1020000, {}}},
     NoneFits(AttemptReason::RATE_IGNORED)},
    {"same_bytes_after_a_raise", kGoal, {{300000, 190000, {}}, {3000000, 190000, {}}},
     Keep(AttemptReason::RATE_IGNORED, 0)},
    // Less than 5 % apart, the same file is no sign.
    {"same_bytes_at_a_rate_close_by", kGoal, {{250000, 1020000, {}}, {240000, 1020000, {}}},
     Again(AttemptReason::OVER_TARGET, 231414)},

    {"no_attempts", kGoal, {}, NoneFits(AttemptReason::NO_ATTEMPTS)},
    {"rate_0", kGoal, {{0, 1020000, {}}}, NoneFits(AttemptReason::INVALID_ATTEMPT)},
    {"rate_negative", kGoal, {{-250000, 1020000, {}}}, NoneFits(AttemptReason::INVALID_ATTEMPT)},
    {"rate_above_highest", kGoal, {{10000001, 900000, {}}}, NoneFits(AttemptReason::INVALID_ATTEMPT)},
    {"file_0_bytes", kGoal, {{250000, 0, {}}}, NoneFits(AttemptReason::INVALID_ATTEMPT)},
    {"video_stream_0_bytes", kGoal, {{250000, 1020000, 0}}, NoneFits(AttemptReason::INVALID_ATTEMPT)},
    {"video_stream_0_bytes_in_a_file_that_fits", kGoal, {{250000, 900000, 0}},
     NoneFits(AttemptReason::INVALID_ATTEMPT)},
    {"video_stream_larger_than_its_file", kGoal, {{250000, 1020000, 1020001}},
     NoneFits(AttemptReason::INVALID_ATTEMPT)},
    {"empty_file_after_one_that_fits", kGoal, {{200000, 900000, {}}, {221176, 0, {}}},
     Keep(AttemptReason::INVALID_ATTEMPT, 0)},
    {"no_room", GoalWith([](AttemptGoal& g) { g.bytesBesidesVideo = 990000; }), {{250000, 1020000, {}}},
     NoneFits(AttemptReason::NO_ROOM)},
    {"no_room_far_under", GoalWith([](AttemptGoal& g) { g.bytesBesidesVideo = 2000000; }),
     {{250000, 900000, {}}}, Keep(AttemptReason::NO_ROOM, 0)},
    {"no_video_bytes", GoalWith([](AttemptGoal& g) { g.bytesBesidesVideo = 900000; }), {{250000, 850000, {}}},
     Keep(AttemptReason::NO_VIDEO_BYTES, 0)},
    {"file_of_int64_max", kGoal, {{250000, kInt64Max, {}}}, NoneFits(AttemptReason::RATE_BELOW_LOWEST, 10000)},
    // All but 1 byte of the file besides the video: no rate makes room.
    {"excess_of_int64_max", kGoal, {{10000000, kInt64Max, 1}}, NoneFits(AttemptReason::NO_ROOM)},
    {"shortfall_of_the_largest_target",
     GoalWith([](AttemptGoal& g) { g.targetBytes = static_cast<std::int64_t>(kLargestTargetBytes); }),
     {{250000, 1, {}}}, Keep(AttemptReason::NO_VIDEO_BYTES, 0)},
    {"largest_target_raised_to_the_highest",
     GoalWith([](AttemptGoal& g) { g.targetBytes = static_cast<std::int64_t>(kLargestTargetBytes); }),
     {{250000, 1, 1}}, Again(AttemptReason::FAR_UNDER_TARGET, 10000000)},

    {"target_0", GoalWith([](AttemptGoal& g) { g.targetBytes = 0; }), {{250000, 900000, {}}},
     NoneFits(AttemptReason::INVALID_GOAL)},
    {"target_above_largest",
     GoalWith([](AttemptGoal& g) { g.targetBytes = static_cast<std::int64_t>(kLargestTargetBytes) + 1; }),
     {{250000, 900000, {}}}, NoneFits(AttemptReason::INVALID_GOAL)},
    {"margin_nan", GoalWith([](AttemptGoal& g) { g.marginPercent = kNaN; }), {{250000, 900000, {}}},
     NoneFits(AttemptReason::INVALID_GOAL)},
    {"margin_negative", GoalWith([](AttemptGoal& g) { g.marginPercent = -1.0; }), {{250000, 900000, {}}},
     NoneFits(AttemptReason::INVALID_GOAL)},
    {"margin_above_largest", GoalWith([](AttemptGoal& g) { g.marginPercent = 50.5; }), {{250000, 900000, {}}},
     NoneFits(AttemptReason::INVALID_GOAL)},
    {"bytes_besides_video_negative", GoalWith([](AttemptGoal& g) { g.bytesBesidesVideo = -1; }),
     {{250000, 900000, {}}}, NoneFits(AttemptReason::INVALID_GOAL)},
    {"fps_0", GoalWith([](AttemptGoal& g) { g.framesPerSecond = 0.0; }), {{250000, 900000, {}}},
     NoneFits(AttemptReason::INVALID_GOAL)},
    {"fps_nan", GoalWith([](AttemptGoal& g) { g.framesPerSecond = kNaN; }), {{250000, 900000, {}}},
     NoneFits(AttemptReason::INVALID_GOAL)},
    {"fps_infinite",
     GoalWith([](AttemptGoal& g) { g.framesPerSecond = std::numeric_limits<double>::infinity(); }),
     {{250000, 900000, {}}}, NoneFits(AttemptReason::INVALID_GOAL)},
    {"source_rate_0", GoalWith([](AttemptGoal& g) { g.sourceVideoBitsPerSecond = 0; }), {{250000, 900000, {}}},
     NoneFits(AttemptReason::INVALID_GOAL)},
};
// clang-format on

TEST(PickNextAttempt, DecidesEachHistory) {
    for (const HistoryRow& row : kHistoryRows) {
        SCOPED_TRACE(row.name);
        ExpectDecision(PickNextAttempt(row.goal, kRoundRatesProfile, row.attempts), row.expected);
    }
}

// An encoder whose video stream comes out at the rate asked for times its
// excess (of a 40 s clip: 188000 bit/s fill the budget of 940000 bytes).
struct EncoderModel {
    const char* name;
    double (*videoBytes)(std::int64_t bitsPerSecond);
    AttemptStep step;
    int attempts;
};

constexpr double kSeconds = 40.0;
double AtExcess(std::int64_t bitsPerSecond, double excess) {
    return static_cast<double>(bitsPerSecond) * kSeconds / 8.0 * excess;
}

// 2.8 % and 4.6 %: x264's overshoot of clean, variable-rate pictures. A
// linear excess is undone in one attempt; one that grows as the rate falls
// takes a few; a still picture writes the same whatever it is given, and so
// does an encoder that ignores the rate.
const EncoderModel kEncoderModels[] = {
    {"exact", [](std::int64_t rate) { return AtExcess(rate, 1.0); }, AttemptStep::KEEP, 1},
    {"over_2_8_percent", [](std::int64_t rate) { return AtExcess(rate, 1.028); }, AttemptStep::KEEP, 2},
    {"over_4_6_percent", [](std::int64_t rate) { return AtExcess(rate, 1.046); }, AttemptStep::KEEP, 2},
    {"over_30_percent", [](std::int64_t rate) { return AtExcess(rate, 1.3); }, AttemptStep::KEEP, 2},
    {"under_20_percent", [](std::int64_t rate) { return AtExcess(rate, 0.8); }, AttemptStep::KEEP, 2},
    {"over_more_at_lower_rates",
     [](std::int64_t rate) { return AtExcess(rate, 1.0 + 10000.0 / static_cast<double>(rate)); },
     AttemptStep::KEEP, 2},
    {"under_more_at_higher_rates",
     [](std::int64_t rate) { return AtExcess(rate, 1.0 - static_cast<double>(rate) / 1000000.0); },
     AttemptStep::KEEP, 3},
    {"still_picture", [](std::int64_t) { return 500000.0; }, AttemptStep::KEEP, 2},
    {"ignores_the_rate", [](std::int64_t) { return 1000000.0; }, AttemptStep::NONE_FITS, 2},
    {"floor_of_bytes", [](std::int64_t rate) { return 900000.0 + AtExcess(rate, 0.1); },
     AttemptStep::NONE_FITS, kMostAttemptsOverTarget},
};

TEST(PickNextAttempt, EndsWithinItsBoundAndKeepsTheLargestFileThatFits) {
    for (const EncoderModel& model : kEncoderModels) {
        SCOPED_TRACE(model.name);
        std::vector<AttemptFigures> attempts;
        std::int64_t rate = 188000;  // as planned
        AttemptDecision decision{};
        while (true) {
            ASSERT_LT(static_cast<int>(attempts.size()), kMostAttemptsInAll);
            const std::int64_t video = static_cast<std::int64_t>(std::ceil(model.videoBytes(rate)));
            attempts.push_back({rate, video + kGoal.bytesBesidesVideo, video});
            decision = PickNextAttempt(kGoal, kRoundRatesProfile, attempts);
            if (decision.step != AttemptStep::ENCODE_AGAIN) break;
            EXPECT_GE(decision.videoBitsPerSecond, 10000);
            EXPECT_LE(decision.videoBitsPerSecond, 10000000);
            // Never again at or above a rate that came out over.
            for (const AttemptFigures& attempt : attempts) {
                if (attempt.fileBytes > kGoal.targetBytes) {
                    EXPECT_LT(decision.videoBitsPerSecond, attempt.videoBitsPerSecond);
                }
            }
            rate = decision.videoBitsPerSecond;
        }
        EXPECT_EQ(decision.step, model.step);
        EXPECT_EQ(static_cast<int>(attempts.size()), model.attempts);
        std::int64_t largestFitting = 0;
        for (const AttemptFigures& attempt : attempts) {
            if (attempt.fileBytes <= kGoal.targetBytes)
                largestFitting = std::max(largestFitting, attempt.fileBytes);
        }
        if (decision.step == AttemptStep::KEEP) {
            ASSERT_GE(decision.keptAttempt, 0);
            ASSERT_LT(decision.keptAttempt, static_cast<int>(attempts.size()));
            EXPECT_EQ(attempts[static_cast<std::size_t>(decision.keptAttempt)].fileBytes, largestFitting);
        } else {
            EXPECT_EQ(largestFitting, 0);
        }
    }
}

}  // namespace

namespace {

// The goal's target is 1000000 bytes with 1 % of margin: a file is kept
// unmeasured from 960000 bytes (4 % under) to the target.
struct FileRow {
    const char* name;
    std::int64_t fileBytes;
    std::optional<std::int64_t> keptFileBytes;
    bool keptWithoutMeasuring;
    bool replacesKept;
};

const FileRow kFileRows[] = {
    {"the target itself", 1000000, std::nullopt, true, true},
    {"one byte over", 1000001, std::nullopt, false, false},
    {"the lowest kept unmeasured", 960000, std::nullopt, true, true},
    {"one byte below it", 959999, std::nullopt, false, true},
    {"an empty file", 0, std::nullopt, false, false},
    {"larger than the file kept", 970000, 965000, true, true},
    {"as large as the file kept", 965000, 965000, true, false},
    {"smaller than the file kept", 500000, 965000, false, false},
    {"over, beside a file kept", 1000001, 965000, false, false},
};

}  // namespace

TEST(AttemptFileRules, KeepsUnmeasuredNearTheTargetAndOnlyTheLargestThatFits) {
    for (const FileRow& row : kFileRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsKeptWithoutMeasuring(kGoal, row.fileBytes), row.keptWithoutMeasuring);
        EXPECT_EQ(ReplacesKeptFile(kGoal, row.fileBytes, row.keptFileBytes), row.replacesKept);
    }
}

// Where the rule stops at a file kept unmeasured, its stream's bytes change nothing.
TEST(AttemptFileRules, AFileKeptUnmeasuredNeedsNoVideoBytes) {
    for (const std::int64_t bytes : {960000, 980000, 1000000}) {
        SCOPED_TRACE(bytes);
        const AttemptFigures unmeasured[] = {{400000, bytes, std::nullopt}};
        const AttemptFigures measured[] = {{400000, bytes, bytes / 2}};
        ExpectDecision(PickNextAttempt(kGoal, kRoundRatesProfile, unmeasured), Keep(AttemptReason::FITS, 0));
        ExpectDecision(PickNextAttempt(kGoal, kRoundRatesProfile, measured), Keep(AttemptReason::FITS, 0));
    }
}

TEST(AttemptGoalOfPlan, TakesThePlansTargetMarginSharesAndCap) {
    FitResult plan{};
    plan.targetBytes = 1000000;
    plan.marginPercent = 1.5;
    plan.audioBytes = 40000;
    plan.overheadBytes = 2500;
    for (const std::int64_t sourceRate : {0, 800000}) {
        SCOPED_TRACE(sourceRate);
        plan.sourceVideoBitsPerSecond = sourceRate;
        const AttemptGoal goal = AttemptGoalOfPlan(plan, 29.97);
        EXPECT_EQ(goal.targetBytes, 1000000);
        EXPECT_EQ(goal.marginPercent, 1.5);
        EXPECT_EQ(goal.bytesBesidesVideo, 42500);
        EXPECT_EQ(goal.sourceVideoBitsPerSecond,
                  sourceRate > 0 ? std::optional<std::int64_t>(sourceRate) : std::nullopt);
        EXPECT_EQ(goal.framesPerSecond, 29.97);
    }
}
