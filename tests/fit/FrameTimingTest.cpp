// A constant rate told from a variable one by its frames' stamps: the time
// base's rounding read as constant, a phone's varying steps, one long gap
// and frames dropped as variable, and too few frames as unknown; the stamps
// given in the order a file stores them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fit/FrameTiming.h"

using quorvel::fit::FrameRateKind;
using quorvel::fit::FrameRateOfSteps;
using quorvel::fit::PresentationSteps;

namespace {

using Stamps = std::vector<std::int64_t>;

// Frame i's stamp at the rate's true time, rounded to whole ticks.
Stamps Rounded(int frames, double ticksPerFrame) {
    Stamps stamps;
    for (int i = 0; i < frames; ++i) stamps.push_back(std::llround(i * ticksPerFrame));
    return stamps;
}

// Stamps from the steps between them, repeated in turn.
Stamps Stepped(int frames, std::vector<std::int64_t> steps) {
    Stamps stamps{0};
    for (std::size_t i = 1; i < static_cast<std::size_t>(frames); ++i)
        stamps.push_back(stamps.back() + steps[(i - 1) % steps.size()]);
    return stamps;
}

// The stamps carried into a time base that many times finer.
Stamps Scaled(Stamps stamps, std::int64_t times) {
    for (std::int64_t& stamp : stamps) stamp *= times;
    return stamps;
}

// Stored as an encoder with two B-frames between references writes them:
// each reference before the two frames shown before it.
Stamps DecodingOrder(Stamps stamps) {
    for (std::ptrdiff_t i = 1; i + 2 < std::ssize(stamps); i += 3)
        std::rotate(stamps.begin() + i, stamps.begin() + i + 2, stamps.begin() + i + 3);
    return stamps;
}

constexpr auto CONSTANT = FrameRateKind::CONSTANT;
constexpr auto VARIABLE = FrameRateKind::VARIABLE;
constexpr auto UNKNOWN = FrameRateKind::UNKNOWN;

TEST(FrameRateOfSteps, ReadsTheSpreadOfTheStepsBeyondTheTimeBasesRounding) {
    Stamps gap = Rounded(100, 40);
    for (std::size_t i = 50; i < gap.size(); ++i) gap[i] += 400;
    const struct {
        const char* name;
        Stamps stamps;
        FrameRateKind kind;
    } rows[] = {
        {"25 fps in 1/12800", Rounded(250, 512), CONSTANT},
        {"29.97 fps in Matroska's 1 ms", Rounded(300, 1000.0 * 1001 / 30000), CONSTANT},
        {"23.976 fps in 1 ms", Rounded(240, 1000.0 * 1001 / 24000), CONSTANT},
        {"29.97 fps in 1 ms, stored with B-frames", DecodingOrder(Rounded(300, 1000.0 * 1001 / 30000)),
         CONSTANT},
        {"29.97 fps from Matroska carried into MP4's 1/16000",
         Scaled(Rounded(300, 1000.0 * 1001 / 30000), 16), CONSTANT},
        {"40 and 60 ms, no rounding of 20 ms", Stepped(30, {40, 60}), VARIABLE},
        {"a phone's 33, 17 and 50 ms", Stepped(90, {33, 17, 50}), VARIABLE},
        {"a phone's varying steps, stored with B-frames", DecodingOrder(Stepped(90, {33, 17, 50})), VARIABLE},
        {"one long gap at 25 fps", gap, VARIABLE},
        {"frames dropped from 60 fps in 1/15360", Stepped(66, {256, 256, 512}), VARIABLE},
        {"one tick apart", Stepped(10, {40, 41}), CONSTANT},
        {"two ticks apart", Stepped(10, {40, 41, 42}), VARIABLE},
        {"two ticks apart on a grain of two: rounded to it", Stepped(10, {40, 42}), CONSTANT},
        {"a stamp twice", Stamps{0, 40, 80, 80, 120}, VARIABLE},
        {"three frames", Stepped(3, {40}), CONSTANT},
        {"two frames", Stepped(2, {40}), UNKNOWN},
        {"one frame", Stamps{0}, UNKNOWN},
        {"none", Stamps{}, UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PresentationSteps steps;
        for (const std::int64_t stamp : row.stamps) steps.Add(stamp);
        EXPECT_EQ(FrameRateOfSteps(steps.Steps()), row.kind);
    }
}

TEST(PresentationSteps, AFrameWithoutAStampLeavesTheStepsUnknown) {
    PresentationSteps steps;
    for (const std::int64_t stamp : Rounded(100, 512)) steps.Add(stamp);
    ASSERT_EQ(FrameRateOfSteps(steps.Steps()), CONSTANT);
    steps.AddUnstamped();
    EXPECT_EQ(FrameRateOfSteps(steps.Steps()), UNKNOWN);
}

TEST(PresentationSteps, PutsStoredStampsInPresentationOrder) {
    PresentationSteps steps;
    for (const std::int64_t stamp : DecodingOrder(Rounded(100, 512))) steps.Add(stamp);
    const quorvel::fit::FrameSteps read = steps.Steps();
    EXPECT_EQ(read.steps, 99);
    EXPECT_EQ(read.shortest, 512);
    EXPECT_EQ(read.longest, 512);
}

}  // namespace
