// The heights tried and the widths that keep the picture's shape.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "fit/HeightCandidates.h"

using quorvel::fit::CandidateHeights;
using quorvel::fit::WidthForHeight;

namespace {

TEST(CandidateHeights, TheSourcesHeightThenEachStandardOneBelowIt) {
    const struct {
        std::int64_t source;
        std::vector<std::int64_t> heights;
    } rows[] = {
        {2160, {2160, 1440, 1080, 720, 576, 480, 360, 288, 240, 144}},
        {4320, {4320, 2160, 1440, 1080, 720, 576, 480, 360, 288, 240, 144}},
        {1080, {1080, 720, 576, 480, 360, 288, 240, 144}},
        {1088, {1088, 1080, 720, 576, 480, 360, 288, 240, 144}},  // a standard height just below
        {528, {528, 480, 360, 288, 240, 144}},
        {529, {528, 480, 360, 288, 240, 144}},  // odd: a line less
        {360, {360, 288, 240, 144}},
        {145, {144}},  // 144 itself, once
        {144, {144}},
        {143, {142}},  // under the smallest: its own alone
        {2, {2}},
        {1, {}},
        {0, {}},
        {-720, {}},
        {std::numeric_limits<std::int64_t>::max(),
         {std::numeric_limits<std::int64_t>::max() - 1, 2160, 1440, 1080, 720, 576, 480, 360, 288, 240, 144}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(CandidateHeights(row.source), row.heights);
    }
}

TEST(WidthForHeight, KeepsTheDisplayAspectRoundedToEven) {
    const struct {
        std::int64_t height;
        double aspect;
        std::int64_t width;
    } rows[] = {
        {360, 16.0 / 9, 640},
        {240, 16.0 / 9, 426},  // 426.67: the nearest even
        {144, 16.0 / 9, 256},
        {480, 4.0 / 3, 640},
        {576, 16.0 / 9, 1024},    // anamorphic PAL shown at 16:9
        {288, 720.0 / 528, 392},  // 392.73
        {101, 1, 102},            // 101: half way, away from zero
        {1080, 2.39, 2582},
        {1, 0.5, 2},  // never under 2
        {144, 0, 2},
        {144, -1.5, 2},
        {144, std::nan(""), 2},
        {144, std::numeric_limits<double>::infinity(), 1000000000},  // bounded, defined
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.height << " at " << row.aspect);
        EXPECT_EQ(WidthForHeight(row.height, row.aspect), row.width);
    }
}

}  // namespace
