// What the maker says of the file it will make, in plain words, and the
// largest file the page must hold: a plan capped at the source's own rate
// keeps about its capped size, any other up to its target.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/Fields.h"

#include "fit/ContainerProfile.h"
#include "fit/FitBlock.h"
#include "fit/SourceFacts.h"

#include "web/module/MadeFile.h"

namespace {

using quorvel::fit::FitBlock;

struct Row {
    const char* name;
    const char* frames;
    const char* fps;
    const char* audioKbit;
    double targetBytes;
    std::int64_t sourceBitRate;
    quorvel::fit::FrameRateKind frameRate;
    const char* profile;
    const char* audioCodec;  // the source's sound; none: no sound
    const char* line;
    bool capped;
};

FitBlock BlockOf(const Row& row) {
    const quorvel::FieldTexts texts = {row.frames,    row.fps, "0", "0",   "0",
                                       row.audioKbit, "910",   "0", "700", "0"};
    static quorvel::fit::SourceFacts source;
    source = {};
    source.width = 1280;
    source.height = 720;
    source.displayAspect = 16.0 / 9.0;
    source.videoBitRate = row.sourceBitRate;
    source.frameRate = row.frameRate;
    // 64 kbit/s, counted packet by packet, over the source's length.
    if (row.audioCodec != nullptr)
        source.audio.push_back({.index = 1,
                                .codec = row.audioCodec,
                                .sampleRate = 48000,
                                .channels = 2,
                                .bitRate = 64000,
                                .packetBytes = 80000,
                                .packets = 500});
    const auto* profile =
        quorvel::fit::FindContainerProfile(row.profile, quorvel::fit::ProfileMaker::BROWSER);
    return quorvel::fit::MakeFitBlock(texts, {.targetBytes = row.targetBytes,
                                              .profile = profile,
                                              .marginPercent = 1.0,
                                              .commands = false,
                                              .source = &source,
                                              .audio = quorvel::fit::AudioModeWhereHeld(*profile, &source)});
}

TEST(MadeFile, SaysSizePictureSoundAndLengthInPlainWords) {
    using enum quorvel::fit::FrameRateKind;
    const Row rows[] = {
        // AAC, which WebM does not hold: encoded at the dialog's rate (its kbit of 1024 bits).
        {"five minutes of 720p", "9000", "30", "96", 8e6, 50000000, CONSTANT, "browser-webm", "aac",
         "About 7.9 MB: 1280x720 at 30 fps, sound at 98 kbit/s, 5 min 0 s", false},
        {"a film's rate, varying, an hour long, without sound", "93075", "23.976023976023978", "96", 700e6,
         50000000, VARIABLE, "browser-mp4-opus", nullptr,
         "About 693 MB: 1280x720 at about 23.98 fps, no sound, 1 h 4 min 42 s", false},
        {"the sound copied", "250", "25", "128", 2e6, 50000000, CONSTANT, "browser-mp4-opus", "opus",
         "About 2 MB: 1280x720 at 25 fps, the sound copied as it is, 10 s", false},
        {"capped at the source's rate", "2500", "25", "0", 4.7e9, 1000000, CONSTANT, "browser-webm", nullptr,
         "About 12.5 MB: 1280x720 at 25 fps, no sound, 1 min 40 s", true},
        {"too small", "9000", "30", "96", 1000, 50000000, CONSTANT, "browser-webm", "aac", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FitBlock block = BlockOf(row);
        ASSERT_EQ(block.result.videoCappedBySource, row.capped);
        // A disc's target for a clip its own rate caps: the file is far smaller.
        if (row.capped) EXPECT_LT(block.result.cappedFileBytes, row.targetBytes / 100);
        const std::string line = quorvel::web::MadeFileLine(block);
        EXPECT_EQ(line, row.line);
        const std::int64_t largest = row.capped ? block.result.cappedFileBytes : block.result.targetBytes;
        EXPECT_EQ(quorvel::web::MadeFileJson(block, quorvel::JsonEscaping::UTF8_CHECKED),
                  R"({"line":")" + line + R"(","largest_bytes":)" + std::to_string(largest) +
                      R"(,"most_attempts":6})");
    }
}

}  // namespace
