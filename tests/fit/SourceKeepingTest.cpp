// Whether a source that already fits is copied, remuxed or encoded, and why.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/ContainerProfile.h"
#include "fit/SourceKeeping.h"

namespace {

using quorvel::fit::DecideSourceKeeping;
using quorvel::fit::FindContainerProfile;
using quorvel::fit::KeepingReason;
using quorvel::fit::SourceKeeping;
using quorvel::fit::SourceKeepingFacts;

constexpr const char* kMp4Formats = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr const char* kMatroskaFormats = "matroska,webm";

// An H.264 + AAC MP4 of 1,777,610 bytes against 8 MB: it fits.
SourceKeepingFacts PhoneClip() {
    SourceKeepingFacts facts;
    facts.sourceBytes = 1777610;
    facts.targetBytes = 8000000;
    facts.formatNames = kMp4Formats;
    facts.fileName = "/clips/Phone Clip.MP4";
    facts.videoCodec = "h264";
    facts.audioCodecs = {"aac"};
    return facts;
}

struct KeepingCase {
    const char* name;
    const char* profile;
    void (*change)(SourceKeepingFacts&);
    SourceKeeping keeping;
    KeepingReason reason;
    const char* codec;
};

const KeepingCase kCases[] = {
    {"same container: a copy", "mp4", [](SourceKeepingFacts&) {}, SourceKeeping::COPY,
     KeepingReason::SAME_CONTAINER, ""},
    {"exactly the target: a copy", "mp4", [](SourceKeepingFacts& f) { f.targetBytes = *f.sourceBytes; },
     SourceKeeping::COPY, KeepingReason::SAME_CONTAINER, ""},
    {"same file holds a data stream: still a copy", "mp4",
     [](SourceKeepingFacts& f) { f.otherCodecs = {""}; }, SourceKeeping::COPY, KeepingReason::SAME_CONTAINER,
     ""},
    {"MP4 into Matroska: a remux", "mkv", [](SourceKeepingFacts&) {}, SourceKeeping::REMUX,
     KeepingReason::CODECS_HELD, ""},
    {"MOV read as MP4 by the demuxer: a remux", "mp4",
     [](SourceKeepingFacts& f) { f.fileName = "IMG_0001.MOV"; }, SourceKeeping::REMUX,
     KeepingReason::CODECS_HELD, ""},
    {"Matroska named .mkv into WebM: a remux", "webm",
     [](SourceKeepingFacts& f) {
         f.formatNames = kMatroskaFormats;
         f.fileName = "a.mkv";
         f.videoCodec = "vp9";
         f.audioCodecs = {"opus"};
     },
     SourceKeeping::REMUX, KeepingReason::CODECS_HELD, ""},
    {"WebM into WebM: a copy", "webm",
     [](SourceKeepingFacts& f) {
         f.formatNames = kMatroskaFormats;
         f.fileName = "a.webm";
         f.videoCodec = "vp9";
     },
     SourceKeeping::COPY, KeepingReason::SAME_CONTAINER, ""},
    {"an .mp4 that is Matroska inside: a remux", "mp4",
     [](SourceKeepingFacts& f) { f.formatNames = kMatroskaFormats; }, SourceKeeping::REMUX,
     KeepingReason::CODECS_HELD, ""},
    {"H.264 into WebM: not held", "webm", [](SourceKeepingFacts&) {}, SourceKeeping::ENCODE,
     KeepingReason::CODEC_NOT_HELD, "h264"},
    {"AAC into WebM beside VP9: not held", "webm", [](SourceKeepingFacts& f) { f.videoCodec = "vp9"; },
     SourceKeeping::ENCODE, KeepingReason::CODEC_NOT_HELD, "aac"},
    {"a subtitle stream is not remuxed", "mkv", [](SourceKeepingFacts& f) { f.otherCodecs = {"mov_text"}; },
     SourceKeeping::ENCODE, KeepingReason::CODEC_NOT_HELD, "mov_text"},
    {"an unnamed video codec is not remuxed", "mkv", [](SourceKeepingFacts& f) { f.videoCodec.clear(); },
     SourceKeeping::ENCODE, KeepingReason::CODEC_UNKNOWN, ""},
    {"nothing read of the source", "mp4",
     [](SourceKeepingFacts& f) {
         f.formatNames.clear();
         f.videoCodec.clear();
     },
     SourceKeeping::ENCODE, KeepingReason::SOURCE_UNREAD, ""},
    {"one byte over the target", "mp4", [](SourceKeepingFacts& f) { f.targetBytes = *f.sourceBytes - 1; },
     SourceKeeping::ENCODE, KeepingReason::OVER_TARGET, ""},
    {"size unknown", "mp4", [](SourceKeepingFacts& f) { f.sourceBytes.reset(); }, SourceKeeping::ENCODE,
     KeepingReason::SIZE_UNKNOWN, ""},
    {"--reencode", "mp4", [](SourceKeepingFacts& f) { f.reencode = true; }, SourceKeeping::ENCODE,
     KeepingReason::REENCODE_ASKED, ""},
    {"another height asked", "mp4", [](SourceKeepingFacts& f) { f.pictureAsked = true; },
     SourceKeeping::ENCODE, KeepingReason::PICTURE_ASKED, ""},
    {"sound left out", "mp4", [](SourceKeepingFacts& f) { f.soundDropped = true; }, SourceKeeping::ENCODE,
     KeepingReason::SOUND_DROPPED, ""},
    {"the page's MP4 into its WebM: VP9 and Opus held", "browser-webm",
     [](SourceKeepingFacts& f) {
         f.videoCodec = "vp9";
         f.audioCodecs = {"opus"};
     },
     SourceKeeping::REMUX, KeepingReason::CODECS_HELD, ""},
};

TEST(SourceKeepingTest, DecidesCopyRemuxOrEncode) {
    for (const KeepingCase& row : kCases) {
        SCOPED_TRACE(row.name);
        SourceKeepingFacts facts = PhoneClip();
        row.change(facts);
        const auto* profile = quorvel::fit::FindContainerProfileOfEitherMaker(row.profile);
        ASSERT_NE(profile, nullptr);
        const quorvel::fit::KeepingDecision decision = DecideSourceKeeping(facts, *profile);
        EXPECT_EQ(decision.keeping, row.keeping);
        EXPECT_EQ(decision.reason, row.reason);
        EXPECT_EQ(decision.codec, row.codec);
    }
}

// Each profile's container holds the codec its own encoder writes, so a file
// it made fits again by a copy or a remux.
TEST(SourceKeepingTest, EveryProfileHoldsItsOwnEncodersCodec) {
    for (const quorvel::fit::ContainerProfile& profile : quorvel::fit::kContainerProfiles) {
        SCOPED_TRACE(std::string(profile.key));
        const std::vector<std::string_view> held = quorvel::fit::HeldVideoCodecs(profile);
        const std::string_view encoder = profile.video.encoder;
        const std::string_view own = encoder == "libx264" || encoder == "avc" ? "h264"
                                     : encoder == "libvpx-vp9"                ? "vp9"
                                                                              : encoder;
        EXPECT_NE(std::find(held.begin(), held.end(), own), held.end());
    }
}

TEST(SourceKeepingTest, SaysWhyAFittingSourceIsEncoded) {
    const auto& webm = *FindContainerProfile("webm");
    EXPECT_EQ(
        quorvel::fit::EncodeReasonText({SourceKeeping::ENCODE, KeepingReason::CODEC_NOT_HELD, "h264"}, webm),
        "the source fits, but webm does not hold its h264 as it is: it is encoded");
    EXPECT_EQ(quorvel::fit::EncodeReasonText({SourceKeeping::ENCODE, KeepingReason::OVER_TARGET, ""}, webm),
              "");
    EXPECT_EQ(
        quorvel::fit::EncodeReasonText({SourceKeeping::ENCODE, KeepingReason::REENCODE_ASKED, ""}, webm), "");
}

}  // namespace
