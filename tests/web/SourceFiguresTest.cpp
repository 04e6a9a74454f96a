// What the page's module makes of the figures the media worker read: each
// figure in its range taken, one out of it (not whole, beyond what a file
// holds, NaN for not known) left unknown, the audio streams in their order
// with their codec names, and a list too short for its streams cut.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "web/module/SourceFigures.h"

using quorvel::fit::FrameRateKind;
using quorvel::fit::SourceFacts;
using quorvel::fit::VideoBitRateOrigin;
using quorvel::web::ReadSourceFigures;

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

TEST(SourceFigures, ATrailersFiguresAreItsFacts) {
    // 720x528 at 24000/1001 with two sound streams, the second of unknown codec.
    const std::vector<double> figures = {
        720,   528, 720.0 / 528.0, 35303, 0, 24000.0 / 1001.0, 271, 0, 1, 48000, 2, 64000, 90316, 532, 2,
        44100, 1,   kUnknown,      1000,  10};
    const SourceFacts facts = ReadSourceFigures(figures, "aac ");
    EXPECT_EQ(facts.width, 720);
    EXPECT_EQ(facts.height, 528);
    EXPECT_EQ(facts.displayAspect, 720.0 / 528.0);
    EXPECT_EQ(facts.videoBitRate, 35303);
    EXPECT_EQ(facts.videoBitRateOrigin, VideoBitRateOrigin::PACKETS);
    EXPECT_EQ(facts.frameRate, FrameRateKind::CONSTANT);
    EXPECT_EQ(facts.averageFramesPerSecond, 24000.0 / 1001.0);
    EXPECT_EQ(facts.storedFrames, 271);
    ASSERT_EQ(facts.audio.size(), 2u);
    EXPECT_EQ(facts.audio[0].index, 1);
    EXPECT_EQ(facts.audio[0].codec, "aac");
    EXPECT_EQ(facts.audio[0].sampleRate, 48000);
    EXPECT_EQ(facts.audio[0].channels, 2);
    EXPECT_EQ(facts.audio[0].bitRate, 64000);
    EXPECT_EQ(facts.audio[0].packetBytes, 90316);
    EXPECT_EQ(facts.audio[0].packets, 532);
    EXPECT_EQ(facts.audio[1].index, 2);
    EXPECT_EQ(facts.audio[1].codec, "");
    EXPECT_EQ(facts.audio[1].bitRate, std::nullopt);
    EXPECT_EQ(facts.audio[1].packetBytes, 1000);
}

TEST(SourceFigures, AVideoWithoutSoundHasNoAudioStream) {
    const std::vector<double> figures = {96, 54, 16.0 / 9.0, 120000, 1, 33, 66, 0};
    const SourceFacts facts = ReadSourceFigures(figures, "");
    EXPECT_TRUE(facts.audio.empty());
    EXPECT_EQ(facts.frameRate, FrameRateKind::VARIABLE);
}

TEST(SourceFigures, ATurnedPictureIsPlannedAsShown) {
    const struct {
        double rotation;
        std::int64_t width;
        std::int64_t height;
    } rows[] = {{0, 96, 54}, {90, 54, 96}, {180, 96, 54}, {270, 54, 96}, {kUnknown, 96, 54}, {45, 96, 54}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rotation);
        const std::vector<double> figures = {96, 54, 16.0 / 9.0, 120000, 0, 30, 60, row.rotation};
        const SourceFacts facts = ReadSourceFigures(figures, "");
        EXPECT_EQ(facts.width, row.width);
        EXPECT_EQ(facts.height, row.height);
        ASSERT_TRUE(facts.displayAspect);
        EXPECT_DOUBLE_EQ(*facts.displayAspect,
                         static_cast<double>(row.width) / static_cast<double>(row.height));
    }
}

// Each row sets one figure of an otherwise good list; the fact it fills is
// then unknown.
struct OutOfRange {
    const char* name;
    std::size_t place;
    double figure;
};
const OutOfRange kOutOfRange[] = {
    {"unknown width", quorvel::web::WIDTH, kUnknown},
    {"half a pixel", quorvel::web::WIDTH, 95.5},
    {"no pixels", quorvel::web::HEIGHT, 0},
    {"negative height", quorvel::web::HEIGHT, -54},
    {"an infinite height", quorvel::web::HEIGHT, std::numeric_limits<double>::infinity()},
    {"a picture ffmpeg decodes not", quorvel::web::WIDTH, 1e7},
    {"a sliver", quorvel::web::DISPLAY_ASPECT, 1000},
    {"no rate", quorvel::web::VIDEO_BIT_RATE, 0},
    {"a rate beyond any file", quorvel::web::VIDEO_BIT_RATE, 1e13},
    {"a rate kind of neither", quorvel::web::VARIABLE_RATE, 2},
    {"no frames", quorvel::web::STORED_FRAMES, 0},
    {"no frames a second", quorvel::web::AVERAGE_FRAMES_PER_SECOND, 0},
    {"a channel count ffmpeg keeps not", std::size_t{quorvel::web::VIDEO_FIGURES} + quorvel::web::CHANNELS,
     513},
    {"a negative stream", std::size_t{quorvel::web::VIDEO_FIGURES} + quorvel::web::AUDIO_INDEX, -1},
    {"bytes without packets", std::size_t{quorvel::web::VIDEO_FIGURES} + quorvel::web::PACKETS, 0},
};

class SourceFiguresOutOfRange : public testing::TestWithParam<OutOfRange> {};

TEST_P(SourceFiguresOutOfRange, IsNotKnown) {
    const std::vector<double> good = {96, 54, 16.0 / 9.0, 35303, 0, 30, 60, 0, 1, 48000, 2, 64000, 16000, 94};
    const SourceFacts known = ReadSourceFigures(good, "opus");
    std::vector<double> figures = good;
    figures[GetParam().place] = GetParam().figure;
    const SourceFacts facts = ReadSourceFigures(figures, "opus");
    const auto differs = [](const SourceFacts& a, const SourceFacts& b) {
        return a.width != b.width || a.height != b.height || a.displayAspect != b.displayAspect ||
               a.videoBitRate != b.videoBitRate || a.frameRate != b.frameRate ||
               a.averageFramesPerSecond != b.averageFramesPerSecond || a.storedFrames != b.storedFrames ||
               a.audio[0].index != b.audio[0].index || a.audio[0].channels != b.audio[0].channels ||
               a.audio[0].packets != b.audio[0].packets || a.audio[0].packetBytes != b.audio[0].packetBytes;
    };
    EXPECT_TRUE(differs(known, facts));
    // Only what that figure fills is lost.
    switch (GetParam().place) {
        case quorvel::web::WIDTH:
        case quorvel::web::HEIGHT:
            EXPECT_FALSE(facts.width.has_value() && facts.height.has_value());
            break;
        case quorvel::web::DISPLAY_ASPECT:
            EXPECT_EQ(facts.displayAspect, std::nullopt);
            break;
        case quorvel::web::VIDEO_BIT_RATE:
            EXPECT_EQ(facts.videoBitRate, std::nullopt);
            EXPECT_EQ(facts.videoBitRateOrigin, VideoBitRateOrigin::UNKNOWN);
            break;
        case quorvel::web::VARIABLE_RATE:
            EXPECT_EQ(facts.frameRate, FrameRateKind::UNKNOWN);
            break;
        default:
            EXPECT_EQ(facts.videoBitRate, 35303);
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, SourceFiguresOutOfRange, testing::ValuesIn(kOutOfRange),
                         [](const testing::TestParamInfo<OutOfRange>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(SourceFigures, AListShorterThanItsStreamsKeepsTheWholeOnes) {
    // No video figures at all: nothing known, as a video without a reading.
    EXPECT_FALSE(ReadSourceFigures(std::vector<double>{96, 54}, "").width.has_value());
    // A second stream cut short is left out, and a name too many is ignored.
    const std::vector<double> figures = {96,       54,       kUnknown, kUnknown, kUnknown, kUnknown,
                                         kUnknown, kUnknown, 1,        48000,    2,        64000,
                                         16000,    94,       2,        44100};
    const SourceFacts facts = ReadSourceFigures(figures, "opus mp3 flac");
    ASSERT_EQ(facts.audio.size(), 1u);
    EXPECT_EQ(facts.audio[0].codec, "opus");
    EXPECT_EQ(facts.frameRate, FrameRateKind::UNKNOWN);
}

TEST(SourceFigures, ACodecNameOfOtherCharactersIsNoName) {
    const std::vector<double> figures = {96, 54, 1, 1, 0, 30,    60, 0, 1, 48000,
                                         2,  1,  1, 1, 2, 48000, 2,  1, 1, 1};
    for (const char* names : {"A/AC3 opus", "\"x\" opus", "aac\topus opus"}) {
        SCOPED_TRACE(names);
        const SourceFacts facts = ReadSourceFigures(figures, names);
        ASSERT_EQ(facts.audio.size(), 2u);
        EXPECT_EQ(facts.audio[0].codec, "");
        EXPECT_EQ(facts.audio[1].codec, "opus");
    }
}

}  // namespace
