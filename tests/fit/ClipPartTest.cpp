#include <gtest/gtest.h>

#include "fit/ClipPart.h"

namespace quorvel::fit {
namespace {

TEST(ClipPartTest, ReadsTimesAndRefusesJunk) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"12", 12.0},
        {"12.5", 12.5},
        {"0.040", 0.04},
        {"1:05", 65.0},
        {"1:05.25", 65.25},
        {"90:00", 5400.0},
        {"1:02:03.456", 3723.456},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"1,5", std::nullopt},
        {"1:5", std::nullopt},
        {"1:60", std::nullopt},
        {"1:60:00", std::nullopt},
        {"1:02:03:04", std::nullopt},
        {"1::02", std::nullopt},
        {"1:02.", std::nullopt},
        {"1.5:02", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0.000001", 0.000001},
        {"0.41", 0.41},
        {"999999999.999999", 999999999.999999},
        {"1000000000", std::nullopt},
        {"277777:46:40", std::nullopt},
        {"0.0000001", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> read = ParseClipTime(c.text);
        ASSERT_EQ(read.has_value(), c.seconds.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *c.seconds);
        }
    }
}

TEST(ClipPartTest, CutsTheFramesInThePartOrRefuses) {
    struct Case {
        const char* name;
        ClipPartRequest request;
        double framesPerSecond;
        std::int64_t firstFrame;  // -1: refused
        std::int64_t frames;
    };
    // A 4 s clip: 100 frames at 25 fps, 120 at 30000/1001.
    const Case cases[] = {
        {"whole", {}, 25, 0, 100},
        {"start", {std::nullopt, 1.0}, 25, 0, 25},
        {"middle", {1.0, 2.5}, 25, 25, 38},
        {"end", {3.0, std::nullopt}, 25, 75, 25},
        {"between frames", {1.01, 1.99}, 25, 26, 24},
        {"to the clip's end", {0.0, 4.0}, 25, 0, 100},
        {"ntsc frame times", {1001.0 / 30000 * 10, 1001.0 / 30000 * 20}, 30000.0 / 1001, 10, 10},
        {"empty", {2.0, 2.0}, 25, -1, 0},
        {"backwards", {3.0, 2.0}, 25, -1, 0},
        {"no frame inside", {1.001, 1.002}, 25, -1, 0},
        {"from past the end", {4.0, std::nullopt}, 25, -1, 0},
        {"to past the end", {1.0, 4.1}, 25, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t clipFrames = c.framesPerSecond == 25 ? 100 : 120;
        const ClipPartReading reading = ReadClipPart(c.request, clipFrames, c.framesPerSecond);
        if (c.firstFrame < 0) {
            EXPECT_FALSE(reading.part);
            EXPECT_FALSE(reading.refusal.empty());
            continue;
        }
        ASSERT_TRUE(reading.part) << reading.refusal;
        EXPECT_EQ(reading.part->firstFrame, c.firstFrame);
        EXPECT_EQ(reading.part->frames, c.frames);
    }
    EXPECT_FALSE(ReadClipPart({1.0, 2.0}, 0, 25).part);
}

}  // namespace
}  // namespace quorvel::fit
