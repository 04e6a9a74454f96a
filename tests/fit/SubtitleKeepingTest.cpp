// Which subtitle streams each container keeps and as what, their budget in
// the plan and the passes, and which tags locate the user.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Fields.h"

#include "fit/ContainerProfile.h"
#include "fit/FitBlock.h"
#include "fit/SubtitleKeeping.h"

namespace {

using namespace quorvel::fit;

struct HeldCase {
    const char* profile;
    const char* codec;
    const char* heldAs;  // nullptr: not held
};

TEST(SubtitleKeepingTest, EachContainerHoldsItsSubtitleCodecsAsItsOwn) {
    const HeldCase cases[] = {
        {"mp4", "subrip", "mov_text"},
        {"mp4", "ass", "mov_text"},
        {"mp4", "mov_text", "copy"},
        {"mp4", "hdmv_pgs_subtitle", nullptr},
        {"mp4", "dvd_subtitle", nullptr},
        {"mkv", "subrip", "copy"},
        {"mkv", "ass", "copy"},
        {"mkv", "mov_text", "srt"},
        {"mkv", "hdmv_pgs_subtitle", "copy"},
        {"mkv", "dvd_subtitle", "copy"},
        {"webm", "subrip", "webvtt"},
        {"webm", "webvtt", "copy"},
        {"webm", "dvd_subtitle", nullptr},
        {"avi", "subrip", nullptr},
        {"mkv", "eia_608", nullptr},
        {"mkv", "", nullptr},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.codec);
        const std::optional<std::string_view> held =
            SubtitleEncoderFor(*FindContainerProfile(c.profile), c.codec);
        if (c.heldAs == nullptr)
            EXPECT_FALSE(held.has_value());
        else
            EXPECT_EQ(held.value_or("(none)"), c.heldAs);
    }
    // The page's profiles make their files themselves: no ffmpeg word holds there.
    EXPECT_FALSE(SubtitleEncoderFor(*FindContainerProfile("browser-webm", ProfileMaker::BROWSER), "webvtt"));
}

SourceFacts SourceWithSubtitles() {
    SourceFacts source;
    source.width = 128;
    source.height = 72;
    source.subtitles = {
        {.codec = "subrip", .language = "eng", .packetBytes = 400, .packets = 20},
        {.codec = "dvd_subtitle", .language = "fra", .forced = true, .packetBytes = 9000, .packets = 10},
        {.codec = "subrip", .language = "", .packetBytes = std::nullopt, .packets = std::nullopt},
    };
    source.locationTags = {"location"};
    return source;
}

TEST(SubtitleKeepingTest, KeptStreamsAreBudgetedAndTheRestNamed) {
    const SourceFacts source = SourceWithSubtitles();
    const ContainerProfile& mp4 = *FindContainerProfile("mp4");
    const SubtitlePlan inMp4 = PlanSubtitles(mp4, &source, SubtitleChoice::KEEP);
    ASSERT_EQ(inMp4.kept.size(), 1u);
    EXPECT_EQ(inMp4.kept[0].place, 0);
    EXPECT_EQ(inMp4.kept[0].encoder, "mov_text");
    // Its packets, its track, and per packet the container's cost and the conversion's.
    const double perPacket = mp4.overhead.bytesPerAudioPacket + kConvertedSubtitlePacketBytes;
    EXPECT_GE(inMp4.bytes, 400 + kSubtitleTrackBytes + static_cast<std::int64_t>(20 * perPacket));
    EXPECT_LE(inMp4.bytes, 400 + kSubtitleTrackBytes + static_cast<std::int64_t>(20 * perPacket) + 1);
    EXPECT_EQ(inMp4.dropped,
              (std::vector<std::string>{"dvd_subtitle (0:s:1, fra, forced)", "subrip (0:s:2)"}));

    const SubtitlePlan inMkv = PlanSubtitles(*FindContainerProfile("mkv"), &source, SubtitleChoice::KEEP);
    ASSERT_EQ(inMkv.kept.size(), 2u);
    EXPECT_EQ(inMkv.kept[1].place, 1);
    EXPECT_EQ(inMkv.kept[1].encoder, "copy");
    EXPECT_GT(inMkv.bytes, 9400 + 2 * kSubtitleTrackBytes);

    const SubtitlePlan none = PlanSubtitles(*FindContainerProfile("mkv"), &source, SubtitleChoice::NONE);
    EXPECT_TRUE(none.kept.empty());
    EXPECT_EQ(none.bytes, 0);
}

TEST(SubtitleKeepingTest, ThePlanLeavesTheVideoLessAndThePassesMapTheStreams) {
    const SourceFacts source = SourceWithSubtitles();
    // 250 frames at 25 per second, 128 kbit/s of sound.
    const quorvel::FieldTexts texts{"250", "25", "1", "0", "16", "128", "910", "0", "7.60", "7971840 Bytes"};
    FitRequest request{.targetBytes = 1e6,
                       .profile = FindContainerProfile("mkv"),
                       .marginPercent = 1.0,
                       .commands = true,
                       .input = "in.mkv",
                       .output = "out.mkv",
                       .source = &source};
    const FitBlock kept = MakeFitBlock(texts, request);
    request.subtitles = SubtitleChoice::NONE;
    request.keepLocation = true;
    const FitBlock dropped = MakeFitBlock(texts, request);
    ASSERT_EQ(kept.result.status, FitStatus::FITS);
    EXPECT_EQ(dropped.result.subtitleBytes, 0);
    EXPECT_EQ(kept.result.videoBytes, dropped.result.videoBytes - kept.result.subtitleBytes);
    ASSERT_TRUE(kept.commands && dropped.commands);
    EXPECT_NE(
        kept.commands->at(1).find(" -map 0:s:0 -map 0:s:1 -c:s:0 copy -c:s:1 copy -metadata location= "),
        std::string::npos)
        << kept.commands->at(1);
    EXPECT_EQ(dropped.commands->at(1).find("0:s:"), std::string::npos);
    EXPECT_EQ(dropped.commands->at(1).find("-metadata"), std::string::npos);
}

TEST(SubtitleKeepingTest, LocationTagsAreKnownInAnyCaseAndAsFfprobeSpellsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"location", "location"},
        {"LOCATION", "location"},
        {"LOCATION_eng", "location-eng"},
        {"location-eng", "location-eng"},
        {"com_apple_quicktime_location_ISO6709", "com.apple.quicktime.location.ISO6709"},
        {"locations", nullptr},
        {"title", nullptr},
        {"", nullptr},
    };
    for (const auto& [name, tag] : cases) {
        SCOPED_TRACE(name);
        const std::optional<std::string_view> found = LocationTagNamed(name);
        if (tag == nullptr)
            EXPECT_FALSE(found.has_value());
        else
            EXPECT_EQ(found.value_or("(none)"), tag);
    }
}

}  // namespace
