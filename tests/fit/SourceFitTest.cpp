// What the source makes of the fit: its sound encoded, copied or left out,
// its video rate as the cap, its varying frame rate and its picture scaled,
// in the budget, the notes and the passes' words.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FieldIds.h"

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FitBlock.h"
#include "fit/FitBlockJson.h"
#include "fit/FitPlan.h"
#include "fit/FitReport.h"
#include "fit/SourceFacts.h"
#include "fit/SourceSettings.h"

using namespace quorvel;
using namespace quorvel::fit;

namespace {

// 60 s at 25 fps, 128 kbit/s of sound, 10 MiB.
constexpr FitFigures kMinute{1500, 25, 128, 0, 10485760, true};
const ContainerProfile& Mp4() {
    return *FindContainerProfile("mp4");
}

AudioStreamFacts Stream(std::int64_t index, std::string codec, std::optional<std::int64_t> sampleRate,
                        std::optional<std::int64_t> bitRate, std::optional<std::int64_t> packetBytes,
                        std::optional<std::int64_t> packets, std::optional<double> seconds = std::nullopt) {
    return {index, std::move(codec), sampleRate, 2, bitRate, packetBytes, packets, seconds};
}

std::int64_t ContainerBytes(const ContainerProfile& profile, std::int64_t audioPackets) {
    const ContainerOverhead& overhead = profile.overhead;
    return static_cast<std::int64_t>(std::ceil(
        overhead.fixedBytes + overhead.bytesPerVideoFrame * 1500 +
        overhead.bytesPerAudioPacket * static_cast<double>(audioPackets) + overhead.bytesPerSecond * 60.0));
}

TEST(PlanFit, TheSourcesSoundIsBudgetedAsItIsWritten) {
    const FitResult encodedOnce = PlanFit(kMinute, Mp4(), 1.0);
    const AudioStreamFacts exact = Stream(1, "aac", 48000, 128000, 500000, 2813);
    const AudioStreamFacts byRate = Stream(2, "aac", 44100, 96000, std::nullopt, std::nullopt);
    const AudioStreamFacts unknownFrames = Stream(3, "flac", 48000, 8000, std::nullopt, std::nullopt);
    // Sound of 360 s under a minute of video: cut at the video's end.
    const AudioStreamFacts pastVideo = Stream(1, "aac", 48000, 128000, 3000000, 16875, 360.0);
    const std::vector<AudioStreamFacts> exactAndByRate = {exact, byRate};
    const struct {
        const char* name;
        FitSource source;
        AudioMode mode;
        std::int64_t streams;
        std::int64_t audioBytes;
        std::int64_t audioPackets;
        bool fromRate;
    } rows[] = {
        {"encoded, one stream: as without a source",
         {},
         AudioMode::ENCODE,
         1,
         encodedOnce.audioBytes,
         encodedOnce.audioPackets,
         false},
        // Each of two streams at the same rate and with the same excess, each packet costing alike.
        {"encoded, two streams",
         {.encodedAudioStreams = 2},
         AudioMode::ENCODE,
         2,
         static_cast<std::int64_t>(
             std::ceil(2.0 * 131072 * 60 / 8 * (1 + Mp4().overhead.audioExcessPercent / 100))),
         2 * encodedOnce.audioPackets,
         false},
        {"encoded, no stream", {.encodedAudioStreams = 0}, AudioMode::NONE, 0, 0, 0, false},
        {"left out", {.audio = AudioMode::NONE}, AudioMode::NONE, 0, 0, 0, false},
        {"copied: its packets' bytes, no excess",
         {.audio = AudioMode::COPY, .copiedAudio = {&exact, 1}},
         AudioMode::COPY,
         1,
         500000,
         2813,
         false},
        // 96000 bit/s for 60 s; AAC's 1024 samples a packet at 44.1 kHz.
        {"copied: its rate times the length",
         {.audio = AudioMode::COPY, .copiedAudio = {&byRate, 1}},
         AudioMode::COPY,
         1,
         720000,
         2584,
         true},
        {"copied: frames of no known size",
         {.audio = AudioMode::COPY, .copiedAudio = {&unknownFrames, 1}},
         AudioMode::COPY,
         1,
         60000,
         static_cast<std::int64_t>(60 * kCopiedPacketsPerSecondUnknown),
         true},
        {"copied: two streams",
         {.audio = AudioMode::COPY, .copiedAudio = exactAndByRate},
         AudioMode::COPY,
         2,
         1220000,
         2813 + 2584,
         true},
        {"copied: no stream", {.audio = AudioMode::COPY}, AudioMode::NONE, 0, 0, 0, false},
        // A sixth of its packets, and one more where the cut falls.
        {"copied: its share before the video's end",
         {.audio = AudioMode::COPY, .copiedAudio = {&pastVideo, 1}},
         AudioMode::COPY,
         1,
         500000 + 178,
         2813 + 1,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitResult result = PlanFit(kMinute, Mp4(), 1.0, row.source);
        ASSERT_EQ(result.status, FitStatus::FITS);
        EXPECT_EQ(result.audioMode, row.mode);
        EXPECT_EQ(result.audioStreams, row.streams);
        EXPECT_EQ(result.audioBytes, row.audioBytes);
        EXPECT_EQ(result.audioPackets, row.audioPackets);
        EXPECT_EQ(result.audioBytesFromRate, row.fromRate);
        EXPECT_EQ(result.overheadBytes, ContainerBytes(Mp4(), row.audioPackets));
        // The commands pass an encoder's rate only where they encode.
        EXPECT_EQ(result.audioBitsPerSecond, row.mode == AudioMode::ENCODE ? 131072 : 0);
        EXPECT_EQ(result.videoBytes,
                  result.targetBytes - result.audioBytes - result.overheadBytes - result.marginBytes);
    }
}

TEST(PlanFit, TheVideoRateIsNeverAboveTheSourcesOwn) {
    const std::int64_t left = PlanFit(kMinute, Mp4(), 1.0).videoBitsPerSecond;
    const std::int64_t lowest = LowestVideoBitsPerSecond(Mp4(), 25);  // x264: 400 bits a frame
    const struct {
        const char* name;
        std::optional<std::int64_t> source;
        std::int64_t planned;
        bool capped;
    } rows[] = {
        {"unknown", std::nullopt, left, false},
        {"below what the target leaves", 500000, 500000, true},
        {"one below", left - 1, left - 1, true},
        {"exactly what it leaves", left, left, false},
        {"above", left + 1, left, false},
        {"below the encoder's lowest: the lowest", 3000, lowest, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitResult result = PlanFit(kMinute, Mp4(), 1.0, {.videoBitsPerSecond = row.source});
        ASSERT_EQ(result.status, FitStatus::FITS);
        EXPECT_EQ(result.videoBitsPerSecond, row.planned);
        EXPECT_EQ(result.videoCappedBySource, row.capped);
        EXPECT_EQ(result.leftVideoBitsPerSecond, left);  // the room is the target's, capped or not
        EXPECT_EQ(result.sourceVideoBitsPerSecond, row.source.value_or(0));
        EXPECT_EQ(result.cappedFileBytes,
                  row.capped
                      ? result.audioBytes + result.overheadBytes +
                            static_cast<std::int64_t>(std::ceil(static_cast<double>(row.planned) * 60.0 / 8))
                      : 0);
        if (row.capped) {
            EXPECT_LT(result.cappedFileBytes, result.targetBytes - result.marginBytes);
        }
    }
    // A target too small for the encoder's lowest rate is short of it, cap or not.
    FitFigures tiny = kMinute;
    tiny.targetBytes = 1100000;
    const FitResult short_ = PlanFit(tiny, Mp4(), 1.0, {.videoBitsPerSecond = 3000});
    EXPECT_EQ(short_.status, FitStatus::RATE_OUT_OF_RANGE);
    EXPECT_FALSE(short_.videoCappedBySource);
}

TEST(PlanFit, BitsPerPixelAreTheRateOverThePixelsOfEachSecond) {
    const FitResult sized = PlanFit(kMinute, Mp4(), 1.0, {.width = 320, .height = 180});
    EXPECT_DOUBLE_EQ(sized.bitsPerPixel, static_cast<double>(sized.videoBitsPerSecond) / (320.0 * 180 * 25));
    EXPECT_EQ(sized.width, 320);
    EXPECT_EQ(sized.height, 180);
    for (const FitSource& unknown : {FitSource{}, FitSource{.width = 320}, FitSource{.height = 180}}) {
        const FitResult result = PlanFit(kMinute, Mp4(), 1.0, unknown);
        EXPECT_TRUE(std::isnan(result.bitsPerPixel));
        EXPECT_EQ(result.width, 0);
        EXPECT_EQ(result.height, 0);
    }
    FitFigures noLength = kMinute;
    noLength.frames = -1;
    EXPECT_TRUE(std::isnan(PlanFit(noLength, Mp4(), 1.0, {.width = 320, .height = 180}).bitsPerPixel));
}

// {rate} stands for the planned video rate.
std::string WithRate(std::string text, std::int64_t rate) {
    for (std::size_t at; (at = text.find("{rate}")) != std::string::npos;)
        text.replace(at, 6, std::to_string(rate));
    return text;
}

TEST(FfmpegPasses, TheSoundAndThePictureGoIntoBothPassesAsPlanned) {
    const AudioStreamFacts stream = Stream(1, "aac", 48000, 128000, 500000, 2813);
    const FitSource copied{.audio = AudioMode::COPY, .copiedAudio = {&stream, 1}};
    const std::string head = "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0";
    const std::string video = "-c:v libx264 -preset medium -b:v {rate}";
    const std::string pass1 = " -fps_mode cfr -passlogfile 'out.mp4' -pass 1 -an -f null /dev/null";
    const std::string pass2 = " -fps_mode cfr -passlogfile 'out.mp4' -pass 2";
    const std::string aac = " -c:a aac -b:a 131072 -ar 48000 -f mp4 'out.mp4'";
    const struct {
        const char* name;
        FitSource source;
        PassSettings settings;
        std::string first;
        std::string second;
    } rows[] = {
        {"typed figures", {}, {}, head + " " + video + pass1, head + " -map '0:a:0?' " + video + pass2 + aac},
        {"the first stream, probed",
         {},
         {.sourceSound = SourceSound::PRESENT},
         head + " " + video + pass1,
         head + " -map 0:a:0 " + video + pass2 + aac},
        {"every stream, encoded",
         {.encodedAudioStreams = 2},
         {.sourceSound = SourceSound::PRESENT, .audioStreams = AudioStreamChoice::ALL},
         head + " " + video + pass1,
         head + " -map 0:a " + video + pass2 + aac},
        {"the first stream, copied",
         copied,
         {.sourceSound = SourceSound::PRESENT},
         head + " " + video + pass1,
         head + " -map 0:a:0 " + video + pass2 + " -c:a copy -f mp4 'out.mp4'"},
        {"every stream, copied",
         copied,
         {.sourceSound = SourceSound::PRESENT, .audioStreams = AudioStreamChoice::ALL},
         head + " " + video + pass1,
         head + " -map 0:a " + video + pass2 + " -c:a copy -f mp4 'out.mp4'"},
        {"no sound",
         {.audio = AudioMode::NONE},
         {.sourceSound = SourceSound::PRESENT},
         head + " " + video + pass1,
         head + " " + video + pass2 + " -an -f mp4 'out.mp4'"},
        {"a varying rate: its average in both",
         {.audio = AudioMode::NONE},
         {.constantFramesPerSecond = 31.18},
         head + " " + video + " -r 31.18" + pass1,
         head + " " + video + " -r 31.18" + pass2 + " -an -f mp4 'out.mp4'"},
        {"a varying rate: no more than the frames budgeted",
         {.audio = AudioMode::NONE},
         {.constantFramesPerSecond = 31.18, .constantRateFrames = 1500},
         head + " " + video + " -r 31.18 -fps_mode cfr -frames:v 1500" + pass1.substr(14),
         head + " " + video + " -r 31.18 -fps_mode cfr -frames:v 1500" + pass2.substr(14) +
             " -an -f mp4 'out.mp4'"},
        {"scaled to the display aspect",
         {.audio = AudioMode::NONE},
         {.scaleHeight = 360, .scaleWidth = 640},
         head + " -vf scale=640:360,setsar=1 " + video + pass1,
         head + " -vf scale=640:360,setsar=1 " + video + pass2 + " -an -f mp4 'out.mp4'"},
        {"the second video stream, the sound ended with the video",
         {},
         {.sourceSound = SourceSound::PRESENT, .videoStreamPlace = 1, .endSeconds = 60.0},
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:1 " + video + pass1,
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:1 -map 0:a:0 " + video + pass2 +
             " -c:a aac -b:a 131072 -ar 48000 -t 60 -f mp4 'out.mp4'"},
        {"cropped to even",
         {.audio = AudioMode::NONE},
         {.cropToEven = true},
         head + " -vf 'crop=trunc(iw/2)*2:trunc(ih/2)*2' " + video + pass1,
         head + " -vf 'crop=trunc(iw/2)*2:trunc(ih/2)*2' " + video + pass2 + " -an -f mp4 'out.mp4'"},
        {"scaled, the shape unknown",
         {.audio = AudioMode::NONE},
         {.scaleHeight = 144},
         head + " -vf scale=-2:144 " + video + pass1,
         head + " -vf scale=-2:144 " + video + pass2 + " -an -f mp4 'out.mp4'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitResult result = PlanFit(kMinute, Mp4(), 1.0, row.source);
        const auto commands = FfmpegCommands(result, Mp4(), "in.mkv", "out.mp4", row.settings);
        ASSERT_TRUE(commands);
        EXPECT_EQ((*commands)[0], WithRate(row.first, result.videoBitsPerSecond));
        EXPECT_EQ((*commands)[1], WithRate(row.second, result.videoBitsPerSecond));
    }
}

// The ten fields of a 60 s clip at 25 fps with 128 kbit/s of sound.
FieldTexts MinuteTexts() {
    FieldTexts texts;
    for (std::string& text : texts) text = "0";
    texts[FieldIndex(IDC_FRAMES).value()] = "1500";
    texts[FieldIndex(IDC_FPS).value()] = "25";
    texts[FieldIndex(IDC_AUDIO_KBIT).value()] = "128";
    return texts;
}

SourceFacts Probed(std::vector<AudioStreamFacts> audio) {
    SourceFacts source;
    source.width = 1280;
    source.height = 720;
    source.displayAspect = 16.0 / 9.0;
    source.frameRate = FrameRateKind::CONSTANT;
    source.audio = std::move(audio);
    return source;
}

bool HasNote(const FitBlock& block, const std::string& start) {
    for (const std::string& note : block.notes)
        if (note.starts_with(start)) return true;
    return false;
}

TEST(MakeFitBlock, WhatAProbeLearnedShapesTheBudgetTheNotesAndThePasses) {
    const FieldTexts texts = MinuteTexts();
    const auto block = [&](const SourceFacts& source, AudioMode audio = AudioMode::ENCODE,
                           std::int64_t height = 0) {
        return MakeFitBlock(texts, {.targetBytes = 10485760.0,
                                    .profile = &Mp4(),
                                    .marginPercent = 1.0,
                                    .commands = true,
                                    .input = "in.mkv",
                                    .output = "out.mp4",
                                    .source = &source,
                                    .audio = audio,
                                    .height = height});
    };

    SourceFacts slow = Probed({Stream(1, "aac", 48000, 128000, 960000, 2813)});
    slow.videoBitRate = 250000;
    const FitBlock capped = block(slow);
    EXPECT_EQ(capped.result.videoBitsPerSecond, 250000);
    EXPECT_TRUE(HasNote(capped, "The source's video is 250,000 bit/s: the file will be about " +
                                    GroupedDigits(capped.result.cappedFileBytes) +
                                    " bytes, under the target"));
    EXPECT_EQ(capped.picture, "Picture:    1280x720 at 25 fps: 0.011 bits per pixel and frame");
    ASSERT_TRUE(capped.source);
    EXPECT_EQ(capped.source->videoBitRate, 250000);

    SourceFacts varying = Probed({});
    varying.frameRate = FrameRateKind::VARIABLE;
    const FitBlock silentVarying = block(varying);
    EXPECT_TRUE(HasNote(silentVarying,
                        "The source's frame rate varies: both passes encode its frames at their "
                        "average, 25.000 fps, 1500 frames as budgeted"));
    EXPECT_TRUE(HasNote(silentVarying, "The source has no sound"));
    ASSERT_TRUE(silentVarying.commands);
    EXPECT_NE((*silentVarying.commands)[0].find(" -r 25 -fps_mode cfr -frames:v 1500 "), std::string::npos);
    EXPECT_NE((*silentVarying.commands)[1].find(" -r 25 -fps_mode cfr -frames:v 1500 "), std::string::npos);
    EXPECT_EQ(silentVarying.passSettings.constantFramesPerSecond, 25.0);

    const SourceFacts withSound = Probed({Stream(1, "aac", 48000, 128000, std::nullopt, std::nullopt)});
    const FitBlock copiedByRate = block(withSound, AudioMode::COPY);
    EXPECT_EQ(copiedByRate.result.audioBytes, 960000);
    EXPECT_TRUE(
        HasNote(copiedByRate, "The copied sound is budgeted at the source's bit rate times the length"));
    EXPECT_EQ(copiedByRate.budget[1],
              "Audio:      -960000 bytes (the stream copied: the source's rate for 60.000 s)");
    const FitBlock leftOut = block(withSound, AudioMode::NONE);
    EXPECT_TRUE(HasNote(leftOut, "The sound is left out, as asked"));
    EXPECT_EQ(leftOut.budget[1], "Audio:      -0 bytes (no sound)");

    // What the probe found of the streams reaches the passes and the notes.
    SourceFacts coverFirst = Probed({Stream(2, "aac", 48000, 128000, 3000000, 16875, 360.0)});
    coverFirst.videoStreamPlace = 1;
    coverFirst.videoSeconds = 60.0;
    coverFirst.headerSeconds = 6.0;
    const FitBlock cut = block(coverFirst);
    EXPECT_EQ(cut.passSettings.videoStreamPlace, 1);
    EXPECT_EQ(cut.passSettings.endSeconds, 60.0);
    EXPECT_TRUE(HasNote(cut,
                        "The source's header gives its video 6.00 s, its packets span 60.00 s: the "
                        "packets are taken"));
    EXPECT_TRUE(HasNote(cut,
                        "The source's sound runs on past its video: pass 2 ends the file with the "
                        "video, at 60.00 s (-t), and the sound is budgeted for that"));
    EXPECT_EQ(cut.result.audioBytes, block(withSound).result.audioBytes);
    const SourceFacts endsWithVideo = Probed({Stream(2, "aac", 48000, 128000, 500000, 2813, 60.4)});
    EXPECT_FALSE(block(endsWithVideo).passSettings.endSeconds);

    const FitBlock scaled = block(withSound, AudioMode::ENCODE, 360);
    EXPECT_EQ(scaled.passSettings.scaleWidth, 640);
    EXPECT_EQ(scaled.result.height, 360);
    EXPECT_EQ(scaled.picture.substr(0, 22), "Picture:    640x360 at");
    EXPECT_EQ(scaled.result.videoBitsPerSecond, block(withSound).result.videoBitsPerSecond);
}

TEST(MakeFitBlock, AnOddPictureIsCroppedToEvenWhereTheEncoderNeedsIt) {
    const FieldTexts texts = MinuteTexts();
    SourceFacts odd = Probed({});
    odd.width = 720;
    odd.height = 405;
    const struct {
        const char* profile;
        std::int64_t height;
        bool cropped;
        std::string picture;
    } rows[] = {
        {"mp4", 0, true, "720x404"},  {"mkv", 0, true, "720x404"},    {"webm", 0, false, "720x405"},
        {"avi", 0, false, "720x405"}, {"mp4", 360, false, "640x360"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.profile << " " << row.height);
        const FitBlock block = MakeFitBlock(texts, {.targetBytes = 10485760.0,
                                                    .profile = FindContainerProfile(row.profile),
                                                    .marginPercent = 1.0,
                                                    .commands = true,
                                                    .input = "in.mpg",
                                                    .output = "out",
                                                    .source = &odd,
                                                    .height = row.height});
        EXPECT_EQ(block.passSettings.cropToEven, row.cropped);
        EXPECT_EQ(HasNote(block,
                          "The source's picture is 720x405 and libx264 takes even sizes only: the "
                          "passes crop the odd line or column, to 720x404"),
                  row.cropped);
        EXPECT_EQ(block.picture.substr(0, 12 + row.picture.size()), "Picture:    " + row.picture);
        ASSERT_TRUE(block.commands);
        for (const std::string& pass : *block.commands)
            EXPECT_EQ(pass.find("crop=trunc(iw/2)*2:trunc(ih/2)*2") != std::string::npos, row.cropped);
    }

    // A turned source is planned as shown, and said to be.
    SourceFacts turned = Probed({});
    turned.width = 240;
    turned.height = 320;
    turned.rotation = 270;
    const FitBlock upright = MakeFitBlock(texts, {.targetBytes = 10485760.0,
                                                  .profile = &Mp4(),
                                                  .marginPercent = 1.0,
                                                  .commands = true,
                                                  .input = "in.mp4",
                                                  .output = "out.mp4",
                                                  .source = &turned});
    EXPECT_EQ(upright.picture.substr(0, 19), "Picture:    240x320");
    EXPECT_TRUE(HasNote(upright,
                        "The source is shown turned 270 degrees clockwise: the fit plans its picture as "
                        "shown, 240x320, and ffmpeg turns the frames upright"));
    EXPECT_FALSE(upright.passSettings.cropToEven);
}

TEST(MakeFitBlock, AMeasuredHeightIsReportedWithEveryCandidatesScore) {
    const SourceFacts source = Probed({});
    const MeasuredHeights measured{
        .candidates = {{720, 1280, 0.97021}, {576, 1024, 0.97194}, {360, 640, 0.96}},
        .best = {576, 1024, 0.97194},
        .seconds = 12.34};
    const FitBlock block = MakeFitBlock(MinuteTexts(), {.targetBytes = 10485760.0,
                                                        .profile = &Mp4(),
                                                        .marginPercent = 1.0,
                                                        .commands = false,
                                                        .source = &source,
                                                        .height = 576,
                                                        .measuredHeights = &measured});
    EXPECT_TRUE(HasNote(block,
                        "The height measured best at this rate: 576 lines (SSIM 0.9719; 720 lines "
                        "0.9702, 360 lines 0.96), in 12.3 s"));
    const std::string json = FitBlockJson(block, JsonEscaping::UTF8_CHECKED);
    EXPECT_NE(json.find("\"height\":576,"), std::string::npos) << json;
    EXPECT_TRUE(json.ends_with(
        ",\"height_measured\":{\"best\":576,\"seconds\":12.34,\"candidates\":[{\"height\":720,\"width\":1280,"
        "\"ssim\":0.97021},{\"height\":576,\"width\":1024,\"ssim\":0.97194},{\"height\":360,\"width\":640,"
        "\"ssim\":0.96}]},\"audio_mode\":\"none\"}"))
        << json;
    const FitBlock unmeasured = MakeFitBlock(MinuteTexts(), {.targetBytes = 10485760.0,
                                                             .profile = &Mp4(),
                                                             .marginPercent = 1.0,
                                                             .commands = false,
                                                             .source = &source});
    EXPECT_TRUE(FitBlockJson(unmeasured, JsonEscaping::UTF8_CHECKED)
                    .ends_with(",\"height_measured\":null,\"audio_mode\":\"none\"}"));
}

TEST(AudioCopyRefusal, NamesTheCodecAndTheProfilesThatHoldIt) {
    const struct {
        const char* name;
        const char* profile;
        std::vector<AudioStreamFacts> audio;
        AudioStreamChoice streams;
        std::optional<std::string> refusal;
    } rows[] = {
        {"AAC into MP4", "mp4", {Stream(1, "aac", 48000, 1, 1, 1)}, AudioStreamChoice::FIRST, std::nullopt},
        {"Opus into WebM",
         "webm",
         {Stream(1, "opus", 48000, 1, 1, 1)},
         AudioStreamChoice::FIRST,
         std::nullopt},
        {"MP3 into AVI", "avi", {Stream(1, "mp3", 48000, 1, 1, 1)}, AudioStreamChoice::FIRST, std::nullopt},
        {"Opus into AVI",
         "avi",
         {Stream(1, "opus", 48000, 1, 1, 1)},
         AudioStreamChoice::FIRST,
         "the source's audio stream 1 is opus, which avi cannot hold as it is; profiles that can: mp4, mkv, "
         "webm"},
        {"the second of all",
         "webm",
         {Stream(1, "opus", 48000, 1, 1, 1), Stream(2, "aac", 48000, 1, 1, 1)},
         AudioStreamChoice::ALL,
         "the source's audio stream 2 is aac, which webm cannot hold as it is; profiles that can: mp4, mkv"},
        {"the second, not kept",
         "webm",
         {Stream(1, "opus", 48000, 1, 1, 1), Stream(2, "aac", 48000, 1, 1, 1)},
         AudioStreamChoice::FIRST,
         std::nullopt},
        {"a codec no profile holds",
         "mkv",
         {Stream(1, "pcm_s16le", 48000, 1, 1, 1)},
         AudioStreamChoice::FIRST,
         "the source's audio stream 1 is pcm_s16le, which mkv cannot hold as it is; no profile can; encode "
         "it "
         "instead"},
        {"a codec not known",
         "mkv",
         {Stream(1, "", 48000, 1, 1, 1)},
         AudioStreamChoice::FIRST,
         "the source's audio stream 1 is of a codec not known, which mkv cannot hold as it is; no profile "
         "can; "
         "encode it instead"},
        {"nothing to budget it by",
         "mkv",
         {Stream(1, "aac", 48000, std::nullopt, std::nullopt, std::nullopt)},
         AudioStreamChoice::FIRST,
         "the source's audio stream 1 (aac) has neither counted packets nor a bit rate to budget it by"},
        {"no sound at all", "avi", {}, AudioStreamChoice::ALL, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SourceFacts source = Probed(row.audio);
        const FitRequest request{.targetBytes = 10485760.0,
                                 .profile = FindContainerProfile(row.profile),
                                 .marginPercent = 1.0,
                                 .commands = true,
                                 .input = "in.mkv",
                                 .output = "out",
                                 .source = &source,
                                 .audio = AudioMode::COPY,
                                 .audioStreams = row.streams};
        EXPECT_EQ(AudioCopyRefusal(request), row.refusal);
        // The block never gives passes that would copy what cannot be held.
        const FitBlock block = MakeFitBlock(MinuteTexts(), request);
        EXPECT_EQ(block.commands.has_value(), !row.refusal.has_value());
    }
}

// The page's rule for its own profiles: copy the first stream where the
// container holds its codec and its bytes were summed, else encode.
TEST(AudioModeWhereHeld, CopiesTheFirstStreamWhereItsContainerHoldsItAndItsBytesAreKnown) {
    const struct {
        const char* name;
        const char* profile;
        std::vector<AudioStreamFacts> audio;
        AudioMode mode;
    } rows[] = {
        {"Opus into WebM", "browser-webm", {Stream(1, "opus", 48000, 1, 1000, 10)}, AudioMode::COPY},
        {"Vorbis into WebM", "browser-av1", {Stream(1, "vorbis", 48000, 1, 1000, 10)}, AudioMode::COPY},
        {"AAC into WebM", "browser-webm", {Stream(1, "aac", 48000, 1, 1000, 10)}, AudioMode::ENCODE},
        {"AAC into MP4", "browser-mp4", {Stream(1, "aac", 48000, 1, 1000, 10)}, AudioMode::COPY},
        {"Opus into MP4", "browser-mp4-opus", {Stream(1, "opus", 48000, 1, 1000, 10)}, AudioMode::COPY},
        {"AC-3 into MP4", "browser-mp4", {Stream(1, "ac3", 48000, 1, 1000, 10)}, AudioMode::COPY},
        {"FLAC into MP4", "browser-mp4", {Stream(1, "flac", 48000, 1, 1000, 10)}, AudioMode::ENCODE},
        {"bytes not summed, only a rate",
         "browser-webm",
         {Stream(1, "opus", 48000, 128000, std::nullopt, std::nullopt)},
         AudioMode::ENCODE},
        {"a codec not known", "browser-mp4", {Stream(1, "", 48000, 1, 1000, 10)}, AudioMode::ENCODE},
        {"only the first stream decides",
         "browser-webm",
         {Stream(1, "aac", 48000, 1, 1000, 10), Stream(2, "opus", 48000, 1, 1000, 10)},
         AudioMode::ENCODE},
        {"no sound", "browser-webm", {}, AudioMode::ENCODE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SourceFacts source = Probed(row.audio);
        EXPECT_EQ(AudioModeWhereHeld(*FindContainerProfile(row.profile, ProfileMaker::BROWSER), &source),
                  row.mode);
    }
    EXPECT_EQ(AudioModeWhereHeld(*FindContainerProfile("browser-webm", ProfileMaker::BROWSER), nullptr),
              AudioMode::ENCODE);
}

// A browser row's block: its copied sound at its bytes and the container's
// cost per packet, said in the JSON, and never ffmpeg's commands.
TEST(MakeFitBlock, ABrowsersRowCopiesAsThePageWritesAndHasNoCommands) {
    const ContainerProfile& webm = *FindContainerProfile("browser-webm", ProfileMaker::BROWSER);
    const SourceFacts source = Probed({Stream(1, "opus", 48000, 96000, 720000, 3000)});
    const FitRequest request{.targetBytes = 10485760.0,
                             .profile = &webm,
                             .marginPercent = 1.0,
                             .commands = true,
                             .input = "in.webm",
                             .output = "out.webm",
                             .source = &source,
                             .audio = AudioModeWhereHeld(webm, &source)};
    const FitBlock block = MakeFitBlock(MinuteTexts(), request);
    EXPECT_FALSE(block.commands.has_value());
    EXPECT_EQ(block.result.audioMode, AudioMode::COPY);
    EXPECT_EQ(block.result.audioBytes, 720000);
    EXPECT_EQ(block.result.overheadBytes, ContainerBytes(webm, 3000));
    const std::string json = FitBlockJson(block, JsonEscaping::UTF8_CHECKED);
    EXPECT_TRUE(json.starts_with(R"({"container":"browser-webm",)")) << json;
    EXPECT_TRUE(json.ends_with(R"(,"audio_mode":"copy"})")) << json;
    EXPECT_NE(json.find(R"(,"ffmpeg":[],)"), std::string::npos) << json;
    // A codec the row cannot hold: the refusal names the browser's rows that can.
    const SourceFacts aac = Probed({Stream(1, "aac", 48000, 96000, 720000, 2813)});
    FitRequest copyAac = request;
    copyAac.source = &aac;
    copyAac.audio = AudioMode::COPY;
    EXPECT_EQ(
        AudioCopyRefusal(copyAac),
        "the source's audio stream 1 is aac, which browser-webm cannot hold as it is; profiles that can: "
        "browser-mp4, browser-mp4-opus");
}

TEST(ScaledWidth, FollowsTheDisplayAspectRoundedToEven) {
    const auto source = [](std::optional<std::int64_t> width, std::optional<std::int64_t> height,
                           std::optional<double> aspect) {
        SourceFacts facts;
        facts.width = width;
        facts.height = height;
        facts.displayAspect = aspect;
        return facts;
    };
    const struct {
        const char* name;
        std::optional<SourceFacts> facts;
        std::int64_t height;
        std::int64_t width;
    } rows[] = {
        {"16:9", source(1920, 1080, 16.0 / 9), 360, 640},
        {"16:9 at 144", source(1920, 1080, 16.0 / 9), 144, 256},
        {"4:3 of non-square samples", source(720, 576, 4.0 / 3), 288, 384},
        {"2.35: 211.5 to even", source(1920, 816, 2.35), 90, 212},
        {"the stored shape where the aspect is unknown", source(320, 240, std::nullopt), 120, 160},
        {"nothing known", source(std::nullopt, std::nullopt, std::nullopt), 120, 0},
        {"no probe", std::nullopt, 120, 0},
        {"as narrow as can be", source(1, 100, 0.01), 16, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScaledWidth(row.facts ? &*row.facts : nullptr, row.height), row.width);
    }
}

TEST(SourceSettings, ReadsTheWordsAndTheLines) {
    EXPECT_EQ(ParseAudioMode("copy"), AudioMode::COPY);
    EXPECT_EQ(ParseAudioMode("encode"), AudioMode::ENCODE);
    EXPECT_EQ(ParseAudioMode("none"), AudioMode::NONE);
    EXPECT_EQ(ParseAudioMode("Copy"), std::nullopt);
    EXPECT_EQ(ParseAudioMode(""), std::nullopt);
    EXPECT_EQ(ParseAudioStreamChoice("all"), AudioStreamChoice::ALL);
    EXPECT_EQ(ParseAudioStreamChoice("first"), AudioStreamChoice::FIRST);
    EXPECT_EQ(ParseAudioStreamChoice("2"), std::nullopt);
    const struct {
        const char* text;
        std::optional<std::int64_t> lines;  // none: refused
        bool automatic;
    } rows[] = {
        {"360", 360, false},  {"16", 16, false},   {"4320", 4320, false},      {"360 ", 360, false},
        {"14", {}, false},    {"4322", {}, false}, {"361", {}, false},         {"0", {}, false},
        {"-360", {}, false},  {"+360", {}, false}, {" 360", {}, false},        {"360p", {}, false},
        {"360.0", {}, false}, {"", {}, false},     {"99999999999", {}, false}, {"auto", 0, true},
        {"AUTO", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<HeightRequest> read = ParseHeight(row.text);
        ASSERT_EQ(read.has_value(), row.lines.has_value());
        if (!read) continue;
        EXPECT_EQ(read->automatic, row.automatic);
        EXPECT_EQ(read->lines, *row.lines);
    }
}

TEST(GroupedDigits, PutsACommaBetweenThousands) {
    const struct {
        std::int64_t value;
        const char* text;
    } rows[] = {{0, "0"},
                {999, "999"},
                {1000, "1,000"},
                {1250000, "1,250,000"},
                {-1234, "-1,234"},
                {-999, "-999"},
                {INT64_MAX, "9,223,372,036,854,775,807"}};
    for (const auto& row : rows) EXPECT_EQ(GroupedDigits(row.value), row.text);
}

}  // namespace
