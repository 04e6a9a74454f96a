// A plan whose picture gets fewer bits per pixel than its encoder needs, or
// whose sound takes most of the target, is found before an encode, with a
// lower audio rate and height that are fed; an ordinary plan is not.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/ContainerProfile.h"
#include "fit/FitBlock.h"
#include "fit/FitPlan.h"
#include "fit/HeightCandidates.h"
#include "fit/StarvedPlan.h"
#include "fit/UsualAudioRates.h"

namespace {

using namespace quorvel::fit;

// Five minutes at 30 fps with 120 kbit/s of sound in the dialog, as a phone's clip.
quorvel::FieldTexts FiveMinutes(const char* audioKbit) {
    return {"9000", "30", "1", "0", "16", audioKbit, "910", "0", "7.60", "0 Bytes"};
}

SourceFacts Phone720p(bool sound) {
    SourceFacts source;
    source.width = 1280;
    source.height = 720;
    source.displayAspect = 16.0 / 9.0;
    source.frameRate = FrameRateKind::CONSTANT;
    if (sound)
        source.audio.push_back({.index = 1,
                                .codec = "aac",
                                .sampleRate = 48000,
                                .channels = 2,
                                .bitRate = 128000,
                                .packetBytes = {},
                                .packets = {},
                                .seconds = {}});
    return source;
}

// Whether the plan at that height and sound keeps its picture at its floor.
bool Fed(const FitBlock& block, const SourceFacts& source, std::int64_t height, std::int64_t audio) {
    FitSource eased{.audio = audio > 0 ? AudioMode::ENCODE : AudioMode::NONE, .audioBitsPerSecond = audio};
    eased.width = ScaledWidth(&source, height);
    eased.height = height;
    const FitResult plan = PlanFit(block.figures, *block.profile, 1.0, eased);
    return plan.status == FitStatus::FITS &&
           plan.bitsPerPixel >= block.profile->video.rates.lowestBitsPerPixel;
}

TEST(JudgeStarved, FindsAStarvedPlanAndOffersTheLargestFedHeightAndALowerAudioRate) {
    const struct {
        const char* name;
        const char* profile;
        double target;
        bool sound;
        bool starved;
        bool audioTakesMost;
        bool pictureStarved;
        bool lowerAudio;
        bool lowerHeight;
    } rows[] = {
        // The clip: 120 kbit/s is 4.6 MB of the 8 MB, the picture at 0.003.
        {"page's WebM at 8 MB", "browser-webm", 8e6, true, true, true, true, true, true},
        // x264 meets its rate on 720 lines once the sound is lower.
        {"mp4 at 8 MB", "mp4", 8e6, true, true, true, true, true, false},
        {"page's WebM at 8 MB, no sound", "browser-webm", 8e6, false, true, false, true, false, true},
        // The sound alone is more than the target holds: less of it is the way through.
        {"mp4 at 3 MB", "mp4", 3e6, true, true, true, false, true, true},
        // Nothing fits in it: the rate line says so, not a warning.
        {"mp4 at 300 kB", "mp4", 3e5, true, false, false, false, false, false},
        {"page's WebM at 50 MB", "browser-webm", 50e6, true, false, false, false, false, false},
        {"mp4 at 25 MB", "mp4", 25e6, true, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SourceFacts source = Phone720p(row.sound);
        const FitBlock block =
            MakeFitBlock(FiveMinutes("120"), {.targetBytes = row.target,
                                              .profile = FindContainerProfileOfEitherMaker(row.profile),
                                              .marginPercent = 1.0,
                                              .commands = false,
                                              .source = &source});
        ASSERT_EQ(block.starved.has_value(), row.starved);
        if (!row.starved) continue;
        const StarvedPlan& starved = *block.starved;
        EXPECT_EQ(starved.audioTakesMost, row.audioTakesMost);
        EXPECT_EQ(starved.pictureStarved, row.pictureStarved);
        EXPECT_EQ(starved.suggestedAudioBitsPerSecond > 0, row.lowerAudio);
        EXPECT_EQ(starved.suggestedHeight > 0, row.lowerHeight);
        EXPECT_FALSE(starved.noHeightFeeds);
        const std::int64_t audio =
            row.lowerAudio ? starved.suggestedAudioBitsPerSecond : block.result.audioBitsPerSecond;
        if (row.lowerAudio) {
            EXPECT_LT(audio, block.result.audioBitsPerSecond);
            // Below a quarter of the target, else the lowest rate there is.
            EXPECT_TRUE(AudioBytesAtRate(*block.profile, audio, block.result.seconds, 1) < row.target / 4 ||
                        audio == UsualAudioRates(*block.profile, 128000).front())
                << audio;
        }
        // The suggestion is fed, and is the largest height that is.
        const std::int64_t height = row.lowerHeight ? starved.suggestedHeight : 720;
        EXPECT_TRUE(Fed(block, source, height, audio));
        for (const std::int64_t larger : CandidateHeights(720))
            EXPECT_TRUE(larger <= height || !Fed(block, source, larger, audio)) << larger;
        EXPECT_NE(block.notes.back().find("The target is too small for this clip"), std::string::npos)
            << block.notes.back();
    }
}

TEST(JudgeStarved, SaysWhatIsShortAndTheWayThroughInPlainWords) {
    StarvedPlan starved{.pictureStarved = true,
                        .audioTakesMost = true,
                        .audioShare = 0.576,
                        .bitsPerPixel = 0.00312,
                        .lowestBitsPerPixel = 0.009,
                        .suggestedAudioBitsPerSecond = 48000,
                        .suggestedHeight = 480};
    const ContainerProfile& webm = *FindContainerProfile("browser-webm", ProfileMaker::BROWSER);
    EXPECT_EQ(StarvedText(starved, webm, false),
              "The target is too small for this clip: the sound takes 58 % of it, and at this size the "
              "picture gets "
              "35 % of the least its encoder keeps to, so the file may come out blurred or over the target. "
              "Try the "
              "sound at 48 kbit/s and 480 lines.");
    starved.pictureStarved = false;
    starved.suggestedHeight = 0;
    EXPECT_EQ(StarvedText(starved, webm, true),
              "The target is too small for this clip: the sound takes 58 % of it. Try the sound at 48 kbit/s "
              "(--audio-kbit 46).");
    starved = {
        .pictureStarved = true, .bitsPerPixel = 0.002, .lowestBitsPerPixel = 0.009, .noHeightFeeds = true};
    EXPECT_EQ(StarvedText(starved, webm, true),
              "The target is too small for this clip: the picture gets 22 % of the bits per pixel that vp9 "
              "needs to keep to its rate. No height of the picture is enough: a larger target is.");
}

// The rate that leaves the picture its share: the highest usual one below a
// quarter of the target, never above the source's own, the lowest where none is.
TEST(ShareLeavingAudioRate, KeepsTheSoundBelowAQuarterOfTheTarget) {
    const ContainerProfile& webm = *FindContainerProfile("browser-webm", ProfileMaker::BROWSER);
    const struct {
        double seconds;
        std::int64_t target;
        std::int64_t source;
        std::int64_t expected;
    } rows[] = {
        {300, 8000000, 128000, 48000}, {300, 8000000, 0, 48000},      {60, 100000000, 128000, 128000},
        {60, 100000000, 0, 192000},    {300, 1000000, 128000, 24000},  // none is below a quarter: the lowest
        {60, 100000000, 20000, 24000},  // a source below every rate: the lowest
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.target) + " bytes, source " + std::to_string(row.source));
        EXPECT_EQ(ShareLeavingAudioRate(webm, row.seconds, row.target, 1, row.source), row.expected);
    }
    EXPECT_EQ(UsualAudioRates(*FindContainerProfile("browser-mp4", ProfileMaker::BROWSER), 0).front(), 32000)
        << "this AAC row takes 32 kbit/s at least";
}

}  // namespace
