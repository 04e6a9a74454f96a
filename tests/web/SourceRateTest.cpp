// A chosen video's rate and count from its packets' timing, on timings worked
// by hand: exact stamps (MP4's sample tables) kept as they are, stamps
// rounded to milliseconds (Matroska) taken for the usual rate they hide, a
// varying rate told from a constant one, and counts the dialog cannot hold.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "web/module/SourceRate.h"

using quorvel::web::PacketTiming;
using quorvel::web::ReadSourceRate;
using quorvel::web::SourceRate;
using quorvel::web::SourceRateJson;

namespace {

struct RateCase {
    const char* name;
    PacketTiming timing;
    const char* framesPerSecond;
    const char* frames;
    bool variable;
};

// {frames, span, ticks per second, shortest step, longest step, grain, rounding}
const RateCase kRateCases[] = {
    // 271 frames of 1001 ticks at 24000 a second: 24000/1001 exactly, as
    // --probe divides ffprobe's ratio.
    {"exact 24000/1001", {271, 271 * 1001, 24000, 1001, 1001, 1001, 0}, "23.976023976023978", "271", false},
    // The same clip in whole milliseconds: 11303 ms, 41 and 42 ms steps.
    {"rounded 24000/1001", {271, 11303, 1000, 41, 42, 1, 1}, "23.976023976023978", "271", false},
    {"rounded 30000/1001", {60, 2003, 1000, 33, 34, 1, 1}, "29.97002997002997", "60", false},
    // Within the rounding of 25 and of 25000/1001, which no one shoots at.
    {"rounded 25", {50, 2001, 1000, 40, 41, 1, 1}, "25", "50", false},
    // No usual rate within two milliseconds of the span: the average stays.
    {"rounded, no usual rate near", {50, 2100, 1000, 42, 43, 1, 1}, "23.80952380952381", "50", false},
    // Exact stamps are never moved, however near a usual rate.
    {"exact, near 25", {100, 400100, 100000, 4001, 4001, 4001, 0}, "24.993751562109473", "100", false},
    // 66 of 120 frames at 60 fps kept: 1/60 s steps in a 2 s clip that
    // would hold 120 of them.
    {"dropped frames", {66, 30720, 15360, 256, 512, 256, 0}, "33", "66", true},
    // Steps one tick apart are a constant rate's rounding; two are not.
    {"steps one tick apart", {100, 101.5 * 512, 12800, 512, 513, 1, 0}, "24.63054187192118", "100", false},
    {"steps two ticks apart", {100, 102 * 512, 12800, 512, 514, 1, 0}, "24.50980392156863", "100", true},
    // A clip remuxed into Matroska: its steps alone show its rate varying.
    {"a phone's steps in Matroska", {90, 3000, 1000, 17, 50, 1, 1}, "30", "90", true},
    // Matroska's milliseconds carried into MP4's 16000ths: 33 and 34 ms as
    // 528 and 544, on a grain of 16.
    {"rounded, then carried into a finer base",
     {60, 2003 * 16, 16000, 528, 544, 16, 0},
     "29.955067398901647",
     "60",
     false},
    // One frame has no step between two starts.
    {"one frame", {1, 40, 1000, 0, 0, 0, 1}, "25", "1", false},
    {"the most frames the dialog holds",
     {2147483647, 2147483647.0 * 40, 1000, 40, 40, 40, 1},
     "25",
     "2147483647",
     false},
};

void PrintTo(const RateCase& row, std::ostream* out) {
    *out << row.name;
}

class SourceRateCases : public ::testing::TestWithParam<RateCase> {};

TEST_P(SourceRateCases, GivesTheRateAndCountThatProbeWouldApply) {
    const RateCase& row = GetParam();
    const SourceRate read = ReadSourceRate(row.timing);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.framesPerSecond, row.framesPerSecond);
    EXPECT_EQ(read.frames, row.frames);
    EXPECT_EQ(read.variable, row.variable);
}

INSTANTIATE_TEST_SUITE_P(Timings, SourceRateCases, ::testing::ValuesIn(kRateCases),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ? *c : '_';
                             return name;
                         });

TEST(SourceRate, RefusesWhatTheDialogCannotTake) {
    const struct {
        PacketTiming timing;
        const char* error;
    } rows[] = {
        {{0, 0, 1000, 0, 0, 0, 1}, "its video's frame count 0 is out of range (1 to 2147483647)"},
        {{2147483648.0, 2147483648.0 * 40, 1000, 40, 40, 40, 1},
         "its video's frame count 2147483648 is out of range (1 to 2147483647)"},
        {{10, 0, 1000, 0, 0, 0, 1}, "its video's frames span no time"},
        {{10, 400, 0, 40, 40, 40, 1}, "its video's frames span no time"},
        {{10, -400, 1000, 40, 40, 40, 0}, "its video's frames span no time"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        const SourceRate read = ReadSourceRate(row.timing);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, row.error);
    }
}

TEST(SourceRate, JsonHoldsTheTextsOrTheReason) {
    EXPECT_EQ(SourceRateJson(ReadSourceRate({66, 30720, 15360, 256, 512, 256, 0})),
              R"({"ok":true,"fps":"33","frames":"66","variable":true})");
    EXPECT_EQ(SourceRateJson(ReadSourceRate({10, 0, 1000, 0, 0, 0, 1})),
              R"({"ok":false,"error":"its video's frames span no time"})");
}

}  // namespace
