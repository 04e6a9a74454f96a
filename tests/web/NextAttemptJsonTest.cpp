// The page's encode asks the fit's rule through the module: the attempts'
// figures as the page hands them (NaN for a video stream's bytes not known,
// a figure that is no whole number refused), the decision as the JSON the
// page reads, and a key no profile has refused.
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/ContainerProfile.h"
#include "fit/NextAttempt.h"

#include "web/module/NextAttemptJson.h"

using namespace quorvel::fit;
using quorvel::web::NextAttemptJson;

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// 1 % of 1000000 is the margin; the video's budget 1000000 - 10000 - 50000.
constexpr AttemptGoal kGoal{.targetBytes = 1000000,
                            .marginPercent = 1.0,
                            .bytesBesidesVideo = 50000,
                            .sourceVideoBitsPerSecond = std::nullopt,
                            .framesPerSecond = 25.0};

struct JsonCase {
    const char* name;
    std::vector<double> figures;           // three an attempt
    std::vector<AttemptFigures> attempts;  // the same, as the rule takes them
    const char* step;
    const char* reason;
    bool measure = false;       // the stream's bytes not known, and the rule would scale by them
    bool replacesKept = false;  // it fits, larger than any file before it
};

const JsonCase kCases[] = {
    {"over the target: again, lower",
     {500000, 1100000, 1040000},
     {{500000, 1100000, 1040000}},
     "again",
     "over_target"},
    {"the video's bytes not known: the file's less the rest",
     {500000, 1100000, kUnknown},
     {{500000, 1100000, std::nullopt}},
     "again",
     "over_target",
     true},
    {"within the margin: kept",
     {500000, 985000, 935000},
     {{500000, 985000, 935000}},
     "keep",
     "fits",
     false,
     true},
    {"within the margin, not measured: kept all the same",
     {500000, 985000, kUnknown},
     {{500000, 985000, std::nullopt}},
     "keep",
     "fits",
     false,
     true},
    {"a raise no larger than the file kept",
     {500000, 700000, 650000, 600000, 690000, kUnknown},
     {{500000, 700000, 650000}, {600000, 690000, std::nullopt}},
     "keep",
     "raise_gained_little",
     true,
     false},
    {"far under: again, higher",
     {500000, 700000, 650000},
     {{500000, 700000, 650000}},
     "again",
     "far_under_target",
     false,
     true},
    {"a rate that is no whole number",
     {500000.5, 985000, 935000},
     {{0, 985000, 935000}},
     "none",
     "invalid_attempt",
     false,
     true},
    {"an infinite file",
     {500000, std::numeric_limits<double>::infinity(), 935000},
     {{500000, 0, 935000}},
     "none",
     "invalid_attempt"},
    {"the same bytes at a lower rate: the encoder ignores the rate",
     {500000, 1100000, 1040000, 400000, 1100000, 1040000},
     {{500000, 1100000, 1040000}, {400000, 1100000, 1040000}},
     "none",
     "rate_ignored"},
    {"no attempts", {}, {}, "none", "no_attempts"},
    {"an attempt cut short is none", {500000, 985000}, {}, "none", "no_attempts"},
};

class NextAttemptJsonCases : public testing::TestWithParam<JsonCase> {};

TEST_P(NextAttemptJsonCases, SaysWhatTheRuleDecides) {
    const JsonCase& row = GetParam();
    const AttemptDecision decision = PickNextAttempt(kGoal, kDefaultContainerProfile, row.attempts);
    const std::string expected = std::string("{\"step\":\"") + row.step + "\",\"reason\":\"" + row.reason +
                                 "\",\"video_bps\":" + std::to_string(decision.videoBitsPerSecond) +
                                 ",\"kept\":" + std::to_string(decision.keptAttempt) +
                                 ",\"lowest_bps\":" + std::to_string(decision.limitBitsPerSecond) +
                                 ",\"measure\":" + (row.measure ? "true" : "false") +
                                 ",\"replaces_kept\":" + (row.replacesKept ? "true" : "false") + "}";
    EXPECT_EQ(NextAttemptJson(kDefaultContainerProfile.key, kGoal, row.figures), expected);
}

INSTANTIATE_TEST_SUITE_P(Attempts, NextAttemptJsonCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<JsonCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(NextAttemptJson, AnOverTargetAttemptGetsALowerRate) {
    const std::vector<double> figures = {500000, 1100000, 1040000};
    const std::string json = NextAttemptJson("webm", kGoal, figures);
    const std::size_t rate = json.find("\"video_bps\":");
    ASSERT_NE(rate, std::string::npos);
    const long long next = std::stoll(json.substr(rate + 12));
    EXPECT_GT(next, 0);
    EXPECT_LT(next, 500000);
}

// The page's attempts are its own encodes: a browser row's key is a profile
// too, with its own encoder's range (H.264's configuration stops at 288 Mbit/s).
TEST(NextAttemptJson, ABrowsersRowIsAProfileOfItsOwn) {
    for (const char* key : {"browser-webm", "browser-mp4", "browser-mp4-opus", "browser-av1"}) {
        SCOPED_TRACE(key);
        const std::string json = NextAttemptJson(key, kGoal, std::vector<double>{500000, 1100000, 1040000});
        EXPECT_TRUE(json.starts_with(R"({"step":"again","reason":"over_target")")) << json;
    }
    EXPECT_NE(NextAttemptJson("browser-mp4", kGoal, std::vector<double>{300000000, 1100000, 1040000}),
              NextAttemptJson("mp4", kGoal, std::vector<double>{300000000, 1100000, 1040000}));
}

TEST(NextAttemptJson, AKeyNoProfileHasIsRefused) {
    for (const char* key : {"", "WEBM", "mov", "webm "}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(NextAttemptJson(key, kGoal, std::vector<double>{500000, 985000, 935000}),
                  R"({"step":"none","reason":"unknown_profile"})");
    }
}

}  // namespace
