// What a source holds, read from ffprobe's flat answers: real answers of
// small generated sources (ffmpeg 5.1), answers with figures out of range,
// and one run of the real ffprobe on generated files.
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encode/ChildProcess.h"
#include "encode/FfprobeSourceFacts.h"
#include "encode/VideoProbe.h"

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/RecordedAnswer.h"

using quorvel::encode::AudioStreamFacts;
using quorvel::encode::ChildResult;
using quorvel::encode::FrameRateKind;
using quorvel::encode::ProbeOutcome;
using quorvel::encode::ReadFfprobeSourceFacts;
using quorvel::encode::ReadProbeOutput;
using quorvel::encode::RunChild;
using quorvel::encode::SourceFacts;
using quorvel::encode::VideoBitRateOrigin;
using quorvel::test_support::RecordedAnswer;
using quorvel::test_support::ScratchFolder;

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One video stream of a few fields, as a hand-made answer.
std::string VideoAnswer(const std::string& fields) {
    return "streams.stream.0.index=0\nstreams.stream.0.codec_type=\"video\"\n" + fields;
}

AudioStreamFacts Audio(std::optional<std::int64_t> index, std::string codec,
                       std::optional<std::int64_t> sampleRate, std::optional<std::int64_t> channels,
                       std::optional<std::int64_t> bitRate) {
    return {index, std::move(codec), sampleRate, channels, bitRate, {}, {}, {}};
}

void ExpectFacts(const SourceFacts& actual, const SourceFacts& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.displayAspect.has_value(), expected.displayAspect.has_value());
    if (expected.displayAspect) {
        EXPECT_NEAR(*actual.displayAspect, *expected.displayAspect, 1e-12);
    }
    EXPECT_EQ(actual.videoBitRate, expected.videoBitRate);
    EXPECT_EQ(actual.videoBitRateOrigin, expected.videoBitRateOrigin);
    EXPECT_EQ(actual.frameRate, expected.frameRate);
    ASSERT_EQ(actual.audio.size(), expected.audio.size());
    for (std::size_t i = 0; i < expected.audio.size(); ++i) {
        SCOPED_TRACE("audio stream " + std::to_string(i));
        EXPECT_EQ(actual.audio[i].index, expected.audio[i].index);
        EXPECT_EQ(actual.audio[i].codec, expected.audio[i].codec);
        EXPECT_EQ(actual.audio[i].sampleRate, expected.audio[i].sampleRate);
        EXPECT_EQ(actual.audio[i].channels, expected.audio[i].channels);
        EXPECT_EQ(actual.audio[i].bitRate, expected.audio[i].bitRate);
    }
}

// Unknown unless given.
SourceFacts Facts(std::optional<std::int64_t> width = {}, std::optional<std::int64_t> height = {},
                  std::optional<double> aspect = {}, std::optional<std::int64_t> videoBitRate = {},
                  VideoBitRateOrigin origin = VideoBitRateOrigin::UNKNOWN,
                  FrameRateKind frameRate = FrameRateKind::UNKNOWN,
                  std::vector<AudioStreamFacts> audio = {}) {
    SourceFacts facts;
    facts.width = width;
    facts.height = height;
    facts.displayAspect = aspect;
    facts.videoBitRate = videoBitRate;
    facts.videoBitRateOrigin = origin;
    facts.frameRate = frameRate;
    facts.audio = std::move(audio);
    return facts;
}

constexpr double kWide = 16.0 / 9.0;
constexpr auto STREAM = VideoBitRateOrigin::STREAM;
constexpr auto FILE_LESS_AUDIO = VideoBitRateOrigin::FILE_LESS_AUDIO;
constexpr auto PACKETS = VideoBitRateOrigin::PACKETS;
constexpr auto UNKNOWN_ORIGIN = VideoBitRateOrigin::UNKNOWN;
constexpr auto CONSTANT = FrameRateKind::CONSTANT;
constexpr auto VARIABLE = FrameRateKind::VARIABLE;
constexpr auto UNKNOWN_RATE = FrameRateKind::UNKNOWN;

// The facts that the headers tell, as a row gives them; these answers list
// no packets, so the packets' figures stay unknown.
struct HeaderFacts {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<double> aspect;
    std::optional<std::int64_t> videoBitRate;
    VideoBitRateOrigin origin;
    FrameRateKind frameRate;
    std::vector<AudioStreamFacts> audio;
};

TEST(ReadFfprobeSourceFacts, ReadsEachFactOfRealAnswers) {
    const struct {
        const char* name;
        std::string answer;
        HeaderFacts facts;
    } rows[] = {
        {"aac.mp4",
         RecordedAnswer("aac.mp4"),
         {160, 90, kWide, 114660, STREAM, CONSTANT, {Audio(1, "aac", 44100, 1, 69671)}}},
        // Opus in Matroska gives no rate, so nothing says which share of the file's is the video's.
        {"opus.mkv",
         RecordedAnswer("opus.mkv"),
         {160,
          90,
          kWide,
          std::nullopt,
          UNKNOWN_ORIGIN,
          CONSTANT,
          {Audio(1, "opus", 48000, 1, std::nullopt)}}},
        {"vp9.webm",
         RecordedAnswer("vp9.webm"),
         {160,
          90,
          kWide,
          std::nullopt,
          UNKNOWN_ORIGIN,
          CONSTANT,
          {Audio(1, "opus", 48000, 1, std::nullopt)}}},
        {"silent.webm: no sound, all of the file's rate",
         RecordedAnswer("silent.webm"),
         {160, 90, kWide, 133440, FILE_LESS_AUDIO, CONSTANT, {}}},
        {"two.mkv",
         RecordedAnswer("two.mkv"),
         {160,
          90,
          kWide,
          std::nullopt,
          UNKNOWN_ORIGIN,
          CONSTANT,
          {Audio(1, "aac", 44100, 1, std::nullopt), Audio(2, "aac", 22050, 2, std::nullopt)}}},
        {"audiofirst.mp4: the video is the file's second stream",
         RecordedAnswer("audiofirst.mp4"),
         {160, 90, kWide, 114660, STREAM, CONSTANT, {Audio(0, "aac", 44100, 1, 69671)}}},
        {"sar.mp4", RecordedAnswer("sar.mp4"), {160, 90, 64.0 / 27.0, 114660, STREAM, CONSTANT, {}}},
        // 20/1 against 1200/59: 40 frames 0.67 frames apart.
        {"third.mp4",
         RecordedAnswer("third.mp4"),
         {160, 90, kWide, 103143, STREAM, CONSTANT, {Audio(1, "aac", 44100, 1, 69635)}}},
        // 60/1 against 33/1: 66 frames 54 frames apart.
        {"random.mp4",
         RecordedAnswer("random.mp4"),
         {160, 90, kWide, 120812, STREAM, VARIABLE, {Audio(1, "aac", 44100, 1, 69671)}}},
        {"random.mkv",
         RecordedAnswer("random.mkv"),
         {160, 90, kWide, std::nullopt, UNKNOWN_ORIGIN, CONSTANT, {Audio(1, "aac", 44100, 1, std::nullopt)}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HeaderFacts& facts = row.facts;
        ExpectFacts(ReadFfprobeSourceFacts(row.answer),
                    Facts(facts.width, facts.height, facts.aspect, facts.videoBitRate, facts.origin,
                          facts.frameRate, facts.audio));
    }
}

TEST(ReadProbeOutput, TakesTheRateAndCountOfTheFirstVideoStreamAndWhatElseTheSourceHolds) {
    const struct {
        const char* name;
        std::string answer;
        std::string fps;
        std::string frames;
    } rows[] = {
        {"aac.mp4", RecordedAnswer("aac.mp4"), "25", "50"},
        {"audiofirst.mp4", RecordedAnswer("audiofirst.mp4"), "25", "50"},
        {"two.mkv: 2 s from the video's start", RecordedAnswer("two.mkv"), "25", "50"},
        {"third.mp4", RecordedAnswer("third.mp4"), "20.338983050847457", "40"},
        {"random.mp4", RecordedAnswer("random.mp4"), "33", "66"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProbeOutcome outcome = ReadProbeOutput(row.answer);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.framesPerSecond, row.fps);
        EXPECT_EQ(outcome.frames, row.frames);
        ExpectFacts(outcome.source, ReadFfprobeSourceFacts(row.answer));
    }
    // Sound alone: streams come, none of them video.
    const std::string soundOnly =
        "streams.stream.0.index=0\nstreams.stream.0.codec_type=\"audio\"\n"
        "streams.stream.0.avg_frame_rate=\"25/1\"\nstreams.stream.0.nb_frames=\"88\"\n";
    EXPECT_EQ(ReadProbeOutput(soundOnly).error, "no video stream");
}

TEST(ReadFfprobeSourceFacts, TheDisplayMatrixTurnsThePictureAsShown) {
    const std::string picture =
        "streams.stream.0.width=320\nstreams.stream.0.height=240\n"
        "streams.stream.0.display_aspect_ratio=\"4:3\"\n";
    const std::string matrix =
        "streams.stream.0.side_data_list.side_data.0.side_data_type=\"Display Matrix\"\n";
    const auto turned = [&](const std::string& degrees) {
        return matrix + "streams.stream.0.side_data_list.side_data.0.rotation=" + degrees + "\n";
    };
    const struct {
        const char* name;
        std::string fields;
        std::int64_t rotation;
    } rows[] = {
        {"none", "", 0},
        {"a phone's upright clip", turned("-90"), 90},
        {"turned the other way", turned("90"), 270},
        {"upside down", turned("180"), 180},
        {"no quarter turn", turned("45"), 0},
        {"an older file's tag", "streams.stream.0.tags.rotate=\"90\"\n", 90},
        {"the matrix before the tag", turned("180") + "streams.stream.0.tags.rotate=\"90\"\n", 180},
        {"the matrix among other side data",
         "streams.stream.0.side_data_list.side_data.0.side_data_type=\"Stereo 3D\"\n"
         "streams.stream.0.side_data_list.side_data.1.side_data_type=\"Display Matrix\"\n"
         "streams.stream.0.side_data_list.side_data.1.rotation=-90\n",
         90},
        {"a rotation not a number", turned("\"N/A\""), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SourceFacts facts = ReadFfprobeSourceFacts(VideoAnswer(picture + row.fields));
        EXPECT_EQ(facts.rotation, row.rotation);
        const bool quarter = row.rotation % 180 != 0;
        EXPECT_EQ(facts.width, quarter ? 240 : 320);
        EXPECT_EQ(facts.height, quarter ? 320 : 240);
        ASSERT_TRUE(facts.displayAspect);
        EXPECT_DOUBLE_EQ(*facts.displayAspect, quarter ? 3.0 / 4.0 : 4.0 / 3.0);
    }
}

TEST(ReadFfprobeSourceFacts, AFigureOutOfRangeOrMalformedIsUnknown) {
    const std::string picture = "streams.stream.0.width=160\nstreams.stream.0.height=90\n";
    const std::string rates = "streams.stream.0.r_frame_rate=\"25/1\"\n";
    const struct {
        const char* name;
        std::string answer;
        SourceFacts facts;
    } rows[] = {
        {"nothing", "", Facts()},
        {"the video stream alone, its type not asked for",
         "streams.stream.0.width=64\nstreams.stream.0.height=36\nstreams.stream.1.channels=2\n",
         Facts(64, 36, kWide)},
        {"a width of 0", VideoAnswer("streams.stream.0.width=0\nstreams.stream.0.height=90\n"),
         Facts(std::nullopt, 90)},
        {"a negative height", VideoAnswer("streams.stream.0.width=160\nstreams.stream.0.height=-90\n"),
         Facts(160, std::nullopt)},
        {"a width beyond 64 bits",
         VideoAnswer("streams.stream.0.width=99999999999999999999\nstreams.stream.0.height=90\n"),
         Facts(std::nullopt, 90)},
        {"a picture ffmpeg cannot decode",
         VideoAnswer("streams.stream.0.width=2147483647\nstreams.stream.0.height=2\n"), Facts()},
        {"the sample aspect alone", VideoAnswer(picture + "streams.stream.0.sample_aspect_ratio=\"4:3\"\n"),
         Facts(160, 90, 160.0 * 4 / 3 / 90)},
        {"unknown samples are square",
         VideoAnswer(
             picture +
             "streams.stream.0.sample_aspect_ratio=\"N/A\"\nstreams.stream.0.display_aspect_ratio=\"0:1\"\n"),
         Facts(160, 90, kWide)},
        {"a display aspect of 1000:1",
         VideoAnswer(picture + "streams.stream.0.display_aspect_ratio=\"1000:1\"\n"), Facts(160, 90)},
        {"a picture 10000 times wider than high",
         VideoAnswer("streams.stream.0.width=10000\nstreams.stream.0.height=1\n"), Facts(10000, 1)},
        {"a negative rate: the file's, no sound",
         VideoAnswer("streams.stream.0.bit_rate=\"-5\"\nformat.bit_rate=\"1000\"\n"),
         Facts({}, {}, {}, 1000, FILE_LESS_AUDIO)},
        {"a rate not whole", VideoAnswer("streams.stream.0.bit_rate=\"1e6\"\nformat.bit_rate=\"N/A\"\n"),
         Facts()},
        {"a rate beyond any stream", VideoAnswer("streams.stream.0.bit_rate=\"10000000000000\"\n"), Facts()},
        {"the file's rate less the sound's",
         Replaced(RecordedAnswer("aac.mp4"), "bit_rate=\"114660\"", "bit_rate=\"N/A\""),
         Facts(160, 90, kWide, 197540 - 69671, FILE_LESS_AUDIO, CONSTANT,
               {Audio(1, "aac", 44100, 1, 69671)})},
        {"sound above the file's rate",
         Replaced(Replaced(RecordedAnswer("aac.mp4"), "bit_rate=\"114660\"", "bit_rate=\"N/A\""),
                  "format.bit_rate=\"197540\"", "format.bit_rate=\"69671\""),
         Facts(160, 90, kWide, std::nullopt, UNKNOWN_ORIGIN, CONSTANT, {Audio(1, "aac", 44100, 1, 69671)})},
        {"a second video stream shares the file's rate",
         std::string(RecordedAnswer("silent.webm")) +
             "streams.stream.1.index=1\nstreams.stream.1.codec_type=\"video\"\n",
         Facts(160, 90, kWide, std::nullopt, UNKNOWN_ORIGIN, CONSTANT, {})},
        {"no average rate",
         VideoAnswer(rates + "streams.stream.0.avg_frame_rate=\"0/0\"\n"
                             "streams.stream.0.nb_frames=\"50\"\n"),
         Facts()},
        {"no count and no duration", VideoAnswer(rates + "streams.stream.0.avg_frame_rate=\"20/1\"\n"),
         Facts()},
        {"a duration that is no number",
         VideoAnswer(rates + "streams.stream.0.avg_frame_rate=\"20/1\"\nstreams.stream.0.duration=\"nan\"\n"),
         Facts()},
        {"half the rate over the stream's duration",
         VideoAnswer(rates +
                     "streams.stream.0.avg_frame_rate=\"25/2\"\nstreams.stream.0.duration=\"2.000000\"\n"),
         Facts({}, {}, {}, {}, UNKNOWN_ORIGIN, VARIABLE)},
        {"100 frames 1.4 frames apart",
         VideoAnswer(rates +
                     "streams.stream.0.avg_frame_rate=\"25000/1014\"\nstreams.stream.0.nb_frames=\"100\"\n"),
         Facts({}, {}, {}, {}, UNKNOWN_ORIGIN, CONSTANT)},
        {"100 frames 1.6 frames apart",
         VideoAnswer(rates +
                     "streams.stream.0.avg_frame_rate=\"25000/1016\"\nstreams.stream.0.nb_frames=\"100\"\n"),
         Facts({}, {}, {}, {}, UNKNOWN_ORIGIN, VARIABLE)},
        {"sound's figures out of range",
         "streams.stream.0.index=-1\nstreams.stream.0.codec_type=\"audio\"\n"
         "streams.stream.0.codec_name=\"aac\x1b[2J\"\nstreams.stream.0.sample_rate=\"0\"\n"
         "streams.stream.0.channels=513\nstreams.stream.0.bit_rate=\"N/A\"\n"
         "streams.stream.1.index=1\nstreams.stream.1.codec_type=\"audio\"\n"
         "streams.stream.1.codec_name=\"a_codec_name_of_thirty_three_chrs\"\n"
         "streams.stream.1.sample_rate=\"2147483648\"\nstreams.stream.1.channels=512\n"
         "streams.stream.1.bit_rate=\"1000000000000\"\n",
         Facts({}, {}, {}, {}, UNKNOWN_ORIGIN, UNKNOWN_RATE,
               {Audio(std::nullopt, "", std::nullopt, std::nullopt, std::nullopt),
                Audio(1, "", std::nullopt, 512, 1000000000000)})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectFacts(ReadFfprobeSourceFacts(row.answer), row.facts);
    }
}

// The real ffprobe holds the reading to its real answer; ffmpeg and ffprobe
// are installed by scripts/install-deps.sh test.
TEST(ProbeVideo, ReadsWhatARealSourceHolds) {
    const ScratchFolder folder("source-facts");
    ASSERT_FALSE(folder.Path().empty());
    const std::string varying = folder.Path() + "/varying.mp4";
    const std::string silent = folder.Path() + "/silent.webm";
    const ChildResult made = RunChild("ffmpeg", {"-nostdin",
                                                 "-v",
                                                 "error",
                                                 "-f",
                                                 "lavfi",
                                                 "-i",
                                                 "testsrc2=s=160x90:r=60:d=2",
                                                 "-f",
                                                 "lavfi",
                                                 "-i",
                                                 "sine=d=2",
                                                 "-f",
                                                 "lavfi",
                                                 "-i",
                                                 "sine=f=880:d=2:sample_rate=22050",
                                                 "-map",
                                                 "0:v",
                                                 "-map",
                                                 "1:a",
                                                 "-map",
                                                 "2:a",
                                                 "-vf",
                                                 "setsar=4/3,select='lt(random(1),0.5)'",
                                                 "-fps_mode",
                                                 "vfr",
                                                 "-c:v",
                                                 "libx264",
                                                 "-c:a",
                                                 "aac",
                                                 "-ac:a:1",
                                                 "2",
                                                 "-shortest",
                                                 varying});
    ASSERT_EQ(made.spawnError, 0) << "ffmpeg is installed by scripts/install-deps.sh test";
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const ChildResult madeSilent =
        RunChild("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=2",
                            "-c:v", "libvpx-vp9", "-b:v", "200k", silent});
    ASSERT_EQ(madeSilent.exitCode, 0) << madeSilent.err;

    const ProbeOutcome probed = quorvel::encode::ProbeVideo(varying);
    ASSERT_TRUE(probed.ok) << probed.error;
    const SourceFacts& facts = probed.source;
    EXPECT_EQ(facts.width, 160);
    EXPECT_EQ(facts.height, 90);
    ASSERT_TRUE(facts.displayAspect.has_value());
    EXPECT_NEAR(*facts.displayAspect, 64.0 / 27.0, 1e-12);
    EXPECT_EQ(facts.frameRate, VARIABLE);  // about half of 60 fps
    const double frames = std::stod(probed.frames);
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 90);
    EXPECT_NEAR(frames / std::stod(probed.framesPerSecond), 2.0, 0.05);
    // The packets' bytes over the span, which MP4's own figure also is.
    EXPECT_EQ(facts.videoBitRateOrigin, PACKETS);
    EXPECT_GT(facts.videoBitRate.value_or(0), 0);
    EXPECT_EQ(facts.storedFrames, static_cast<std::int64_t>(frames));
    ASSERT_EQ(facts.audio.size(), 2u);
    const struct {
        std::int64_t index;
        std::int64_t sampleRate;
        std::int64_t channels;
    } audio[] = {{1, 44100, 1}, {2, 22050, 2}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("audio stream " + std::to_string(i));
        EXPECT_EQ(facts.audio[i].index, audio[i].index);
        EXPECT_EQ(facts.audio[i].codec, "aac");
        EXPECT_EQ(facts.audio[i].sampleRate, audio[i].sampleRate);
        EXPECT_EQ(facts.audio[i].channels, audio[i].channels);
        EXPECT_GT(facts.audio[i].bitRate.value_or(0), 0);
        EXPECT_GT(facts.audio[i].packets.value_or(0), 0);
        // About the stream's rate over its 2 s: AAC's rate is its packets' too.
        EXPECT_NEAR(static_cast<double>(facts.audio[i].packetBytes.value_or(0)),
                    static_cast<double>(facts.audio[i].bitRate.value_or(0)) * 2.0 / 8.0,
                    static_cast<double>(facts.audio[i].bitRate.value_or(0)) * 0.1 / 8.0);
    }

    // Frames dropped from 60 fps into Matroska, whose headers give 60/1 as
    // both rates: only the packets tell the frames it stores (not 2 s × 60)
    // and their average rate.
    const std::string varyingMkv = folder.Path() + "/varying.mkv";
    const ChildResult madeMkv = RunChild(
        "ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=160x90:r=60:d=2", "-vf",
                   "select='lt(random(1),0.5)'", "-fps_mode", "vfr", "-c:v", "libx264", varyingMkv});
    ASSERT_EQ(madeMkv.exitCode, 0) << madeMkv.err;
    const ProbeOutcome probedMkv = quorvel::encode::ProbeVideo(varyingMkv);
    ASSERT_TRUE(probedMkv.ok) << probedMkv.error;
    const double framesMkv = std::stod(probedMkv.frames);
    EXPECT_GT(framesMkv, 30);
    EXPECT_LT(framesMkv, 90);
    EXPECT_EQ(probedMkv.source.frameRate, VARIABLE);
    EXPECT_NEAR(framesMkv / std::stod(probedMkv.framesPerSecond), 2.0, 0.05);
    EXPECT_EQ(probedMkv.source.videoBitRateOrigin, PACKETS);

    const ProbeOutcome probedSilent = quorvel::encode::ProbeVideo(silent);
    ASSERT_TRUE(probedSilent.ok) << probedSilent.error;
    EXPECT_EQ(probedSilent.framesPerSecond, "25");
    EXPECT_EQ(probedSilent.frames, "50");
    EXPECT_EQ(probedSilent.source.frameRate, CONSTANT);
    EXPECT_TRUE(probedSilent.source.audio.empty());
    EXPECT_EQ(probedSilent.source.videoBitRateOrigin, PACKETS);
    EXPECT_EQ(probedSilent.source.storedFrames, 50);
    ASSERT_TRUE(probedSilent.source.displayAspect.has_value());
    EXPECT_NEAR(*probedSilent.source.displayAspect, kWide, 1e-12);
}

// Matroska keeps the segment's duration as an 8-byte float of milliseconds
// (element 0x4489, size 0x88): the header made to say another length.
bool SetMatroskaDuration(const std::string& file, double milliseconds) {
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = data.find("\x44\x89\x88");
    if (at == std::string::npos) return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &milliseconds, sizeof bits);
    for (int i = 0; i < 8; ++i)
        data[at + 3 + static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
    return true;
}

// The header against the packets, and the still pictures a file may hold
// in a video stream's place, with the real ffprobe on generated files.
TEST(ProbeVideo, HoldsTheHeaderToThePacketsAndTakesNoStillPictureForTheVideo) {
    const ScratchFolder folder("header-and-packets");
    ASSERT_FALSE(folder.Path().empty());
    const std::string noisy = "-f lavfi -i testsrc2=s=128x72:r=25:d=4,noise=alls=40:allf=t+u";
    const std::string script = "set -e; cd '" + folder.Path() +
                               "'; f='ffmpeg -nostdin -v error';"
                               "$f " +
                               noisy +
                               " -c:v libx264 clip.mkv; cp clip.mkv lying.mkv;"
                               "head -c $(( $(stat -c %s clip.mkv) * 955 / 1000 )) clip.mkv > cut.mkv;"
                               "$f -f lavfi -i testsrc2=s=64x36 -frames:v 1 cover.png;"
                               "$f -i cover.png " +
                               noisy +
                               " -map 0 -map 1 -c:v:0 png -c:v:1 libx264 -bf 0 cover-first.mkv;"
                               "$f -f lavfi -i sine=d=3 -i cover.png -map 0 -map 1 -c:a libmp3lame -c:v png"
                               " -disposition:v attached_pic song.mp3;"
                               "$f -f lavfi -i testsrc2=s=128x72:r=25:d=2 -f lavfi -i sine=d=10 -c:v libx264 "
                               "-c:a aac long-sound.mkv";
    const ChildResult made = RunChild("sh", {"-c", script});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_TRUE(SetMatroskaDuration(folder.Path() + "/lying.mkv", 1000.0));

    const struct {
        const char* file;
        std::string error;  // empty: read
        const char* frames;
        std::int64_t videoStreamPlace;
        std::optional<double> headerSeconds;
    } rows[] = {
        {"clip.mkv", "", "100", 0, std::nullopt},
        // Today's frames at their stamps' rate, not 100 frames in 1 s.
        {"lying.mkv", "", "100", 0, 1.0},
        {"cut.mkv", "the video's packets span", nullptr, 0, std::nullopt},
        {"cover-first.mkv", "", "100", 1, std::nullopt},
        {"song.mp3", "no video stream", nullptr, 0, std::nullopt},
        {"long-sound.mkv", "", "50", 0, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const ProbeOutcome probed = quorvel::encode::ProbeVideo(folder.Path() + "/" + row.file);
        if (!row.error.empty()) {
            EXPECT_FALSE(probed.ok);
            EXPECT_EQ(probed.error.substr(0, row.error.size()), row.error) << probed.error;
            continue;
        }
        ASSERT_TRUE(probed.ok) << probed.error;
        EXPECT_EQ(probed.framesPerSecond, "25");
        EXPECT_EQ(probed.frames, row.frames);
        EXPECT_EQ(probed.source.frameRate, FrameRateKind::CONSTANT);
        EXPECT_EQ(probed.source.videoStreamPlace, row.videoStreamPlace);
        EXPECT_EQ(probed.source.headerSeconds, row.headerSeconds);
        ASSERT_TRUE(probed.source.videoSeconds);
        EXPECT_NEAR(*probed.source.videoSeconds, std::stod(row.frames) / 25.0, 0.05);
    }
}

}  // namespace

namespace {

// The answer ffprobe 5.1 gave for a Matroska source of an SRT track and a
// phone's location tags (its key names as Matroska and the flat writer spell
// them), its packets summed as the probe sums them.
TEST(ReadFfprobeSourceFacts, ReadsTheSubtitleStreamsAndTheLocationTags) {
    const std::string answer = VideoAnswer("streams.stream.0.codec_name=\"h264\"\n") +
                               "streams.stream.1.index=1\n"
                               "streams.stream.1.codec_name=\"subrip\"\n"
                               "streams.stream.1.codec_type=\"subtitle\"\n"
                               "streams.stream.1.disposition.default=0\n"
                               "streams.stream.1.disposition.forced=1\n"
                               "streams.stream.1.tags.language=\"eng\"\n"
                               "streams.stream.2.index=2\n"
                               "streams.stream.2.codec_name=\"ass\"\n"
                               "streams.stream.2.codec_type=\"subtitle\"\n"
                               "streams.stream.2.extradata_size=640\n"
                               "streams.stream.2.disposition.default=1\n"
                               "streams.stream.2.tags.language=\"Not a code\"\n"
                               "packets.packet.0.stream_index=1\npackets.packet.0.size=7\n"
                               "packets.packet.1.stream_index=1\npackets.packet.1.size=5\n"
                               "format.tags.title=\"Clip\"\n"
                               "format.tags.LOCATION_eng=\"+48.8584+002.2945/\"\n"
                               "format.tags.LOCATION=\"+48.8584+002.2945/\"\n";
    const SourceFacts facts = ReadFfprobeSourceFacts(answer);
    ASSERT_EQ(facts.subtitles.size(), 2u);
    EXPECT_EQ(facts.subtitles[0].codec, "subrip");
    EXPECT_EQ(facts.subtitles[0].language, "eng");
    EXPECT_FALSE(facts.subtitles[0].isDefault);
    EXPECT_TRUE(facts.subtitles[0].forced);
    EXPECT_EQ(facts.subtitles[0].packets, 2);
    EXPECT_EQ(facts.subtitles[0].packetBytes, 12);
    EXPECT_EQ(facts.subtitles[0].headerBytes, 0);
    EXPECT_EQ(facts.subtitles[1].codec, "ass");
    EXPECT_EQ(facts.subtitles[1].language, "");  // no code to repeat in a note
    EXPECT_TRUE(facts.subtitles[1].isDefault);
    EXPECT_EQ(facts.subtitles[1].headerBytes, 640);
    EXPECT_FALSE(facts.subtitles[1].packetBytes.has_value());
    EXPECT_EQ(facts.locationTags, (std::vector<std::string>{"location", "location-eng"}));
    EXPECT_TRUE(ReadFfprobeSourceFacts(VideoAnswer("format.tags.title=\"Clip\"\n")).locationTags.empty());
}

}  // namespace
