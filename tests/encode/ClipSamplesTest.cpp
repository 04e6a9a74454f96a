// Where the samples of a clip go, and how much of it they take.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "encode/ClipSamples.h"

using quorvel::encode::ClipSample;
using quorvel::encode::kLongestSampleSeconds;
using quorvel::encode::kMostSamples;
using quorvel::encode::kSampledShareOfClip;
using quorvel::encode::kShortestSampleSeconds;
using quorvel::encode::PlaceSamples;

namespace {

struct Placed {
    double start;
    double seconds;
};

TEST(PlaceSamples, SpreadsSamplesOfTheShareOverTheClip) {
    ASSERT_EQ(kSampledShareOfClip, 0.02);  // the rows below are figured with it
    const struct {
        const char* name;
        double clip;
        std::vector<Placed> samples;
    } rows[] = {
        {"just longer than a sample: one shortest, in the middle", 2.001, {{0.5, 1}}},
        {"short: one shortest sample", 10, {{4.5, 1}}},
        {"the share passes the shortest sample", 75, {{36.75, 1.5}}},
        {"the share of a sample at its longest", 100, {{49, 2}}},
        {"two samples, each in its half", 150, {{36.75, 1.5}, {111.75, 1.5}}},
        {"three, each in its third", 300, {{49, 2}, {149, 2}, {249, 2}}},
        {"a film: three at their longest", 7200, {{1199, 2}, {3599, 2}, {5999, 2}}},
        {"past one longest sample: two", 125, {{30.625, 1.25}, {93.125, 1.25}}},
        {"whole milliseconds, cut", 99.95, {{48.975, 1.999}}},
        {"starts in whole milliseconds", 333.333, {{54.555, 2}, {165.666, 2}, {276.777, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ClipSample> samples = PlaceSamples(row.clip);
        ASSERT_EQ(samples.size(), row.samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_FALSE(samples[i].wholeClip);
            EXPECT_NEAR(samples[i].startSeconds, row.samples[i].start, 1e-9) << i;
            EXPECT_NEAR(samples[i].seconds, row.samples[i].seconds, 1e-9) << i;
        }
    }
}

TEST(PlaceSamples, StaysWithinTheClipAndTheBounds) {
    for (const double clip : {2.0001, 3.0, 7.0, 49.9, 50.0, 99.99, 100.01, 149.0, 200.0, 299.9, 1e6}) {
        SCOPED_TRACE(clip);
        const std::vector<ClipSample> samples = PlaceSamples(clip);
        ASSERT_FALSE(samples.empty());
        EXPECT_LE(samples.size(), static_cast<std::size_t>(kMostSamples));
        double total = 0;
        double previousEnd = 0;
        for (const ClipSample& sample : samples) {
            EXPECT_GE(sample.seconds, kShortestSampleSeconds);
            EXPECT_LE(sample.seconds, kLongestSampleSeconds);
            EXPECT_GE(sample.startSeconds, previousEnd);  // in order, apart
            previousEnd = sample.startSeconds + sample.seconds;
            total += sample.seconds;
        }
        EXPECT_LE(previousEnd, clip);
        EXPECT_LE(total, std::max(kShortestSampleSeconds, clip * kSampledShareOfClip) + 1e-9);
    }
}

TEST(PlaceSamples, AShortClipWhole) {
    for (const double clip : {2.0, 1.5, 0.04, 1e-9}) {
        SCOPED_TRACE(clip);
        const std::vector<ClipSample> samples = PlaceSamples(clip);
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_TRUE(samples[0].wholeClip);
        EXPECT_EQ(samples[0].startSeconds, 0);
        EXPECT_EQ(samples[0].seconds, clip);
    }
    for (const double clip : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(clip);
        EXPECT_TRUE(PlaceSamples(clip).empty());
    }
}

}  // namespace
