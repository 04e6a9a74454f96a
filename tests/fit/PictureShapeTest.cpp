// The shown picture's size from the stored one, and the crop each encoder
// of the profile table needs.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "fit/ContainerProfile.h"
#include "fit/PictureShape.h"

using quorvel::fit::CropsToEven;
using quorvel::fit::EncodedSize;
using quorvel::fit::FindContainerProfileOfEitherMaker;
using quorvel::fit::PictureSize;
using quorvel::fit::QuarterTurnClockwise;
using quorvel::fit::ShownAspect;
using quorvel::fit::ShownSize;

namespace {

TEST(QuarterTurnClockwise, NearestQuarterWithinADegreeElseNone) {
    const struct {
        double degrees;
        std::int64_t turn;
    } rows[] = {
        {0, 0},
        {90, 90},
        {180, 180},
        {270, 270},
        {-90, 270},
        {-180, 180},
        {-270, 90},
        {360, 0},
        {450, 90},
        {-450, 270},
        {89.5, 90},
        {-0.4, 0},
        {359.5, 0},
        {45, 0},
        {91.5, 0},
        {-1e300, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {std::nan(""), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(QuarterTurnClockwise(row.degrees), row.turn);
    }
}

TEST(ShownSize, AQuarterTurnSwapsTheSides) {
    const struct {
        PictureSize stored;
        std::int64_t turn;
        PictureSize shown;
    } rows[] = {
        {{320, 240}, 0, {320, 240}},   {{320, 240}, 90, {240, 320}}, {{320, 240}, 180, {320, 240}},
        {{320, 240}, 270, {240, 320}}, {{160, 91}, 90, {91, 160}},   {{161, 91}, 180, {161, 91}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.stored.width << "x" << row.stored.height << " " << row.turn);
        const PictureSize shown = ShownSize(row.stored, row.turn);
        EXPECT_EQ(shown.width, row.shown.width);
        EXPECT_EQ(shown.height, row.shown.height);
        const double aspect = static_cast<double>(row.stored.width) / static_cast<double>(row.stored.height);
        EXPECT_DOUBLE_EQ(ShownAspect(aspect, row.turn),
                         static_cast<double>(row.shown.width) / static_cast<double>(row.shown.height));
    }
}

TEST(EncodedSize, OddSidesCroppedForTheEncodersThatNeedEvenOnes) {
    const struct {
        std::string_view profile;
        PictureSize shown;
        PictureSize encoded;
    } rows[] = {
        {"mp4", {720, 405}, {720, 404}}, {"mkv", {720, 405}, {720, 404}},
        {"mp4", {161, 91}, {160, 90}},   {"mp4", {91, 160}, {90, 160}},
        {"mp4", {720, 404}, {720, 404}}, {"webm", {720, 405}, {720, 405}},
        {"avi", {161, 91}, {161, 91}},   {"browser-mp4", {161, 91}, {161, 91}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.profile << " " << row.shown.width << "x" << row.shown.height);
        const auto* profile = FindContainerProfileOfEitherMaker(row.profile);
        ASSERT_NE(profile, nullptr);
        const PictureSize encoded = EncodedSize(row.shown, profile->video);
        EXPECT_EQ(encoded.width, row.encoded.width);
        EXPECT_EQ(encoded.height, row.encoded.height);
        EXPECT_EQ(CropsToEven(row.shown, profile->video),
                  encoded.width != row.shown.width || encoded.height != row.shown.height);
    }
}

}  // namespace
