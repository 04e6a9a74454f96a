// The packets' lines of ffprobe's answer: summed as they come, in pieces
// cut anywhere, and what they tell of the source (exact bytes, the frames
// a file stores, a rate that varies where the headers do not say so).
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "encode/AttemptReadBack.h"
#include "encode/ChildProcess.h"
#include "encode/FfprobeSourceFacts.h"
#include "encode/FlatAnswer.h"
#include "encode/TerminationSignals.h"
#include "encode/VideoProbe.h"

#include "tests/encode/ChildTestSupport.h"

using quorvel::encode::AttemptReadBack;
using quorvel::encode::ChildResult;
using quorvel::encode::FlatAnswer;
using quorvel::encode::FlatAnswerReader;
using quorvel::encode::FrameRateKind;
using quorvel::encode::PacketSum;
using quorvel::encode::ProbeOutcome;
using quorvel::encode::ReadBackAttempt;
using quorvel::encode::ReadFfprobeSourceFacts;
using quorvel::encode::ReadFlatAnswer;
using quorvel::encode::ReadProbeOutput;
using quorvel::encode::RunChild;
using quorvel::encode::SourceFacts;
using quorvel::encode::TerminationSignals;
using quorvel::encode::VideoBitRateOrigin;
using quorvel::test_support::ScratchFolder;

namespace {

// ffprobe -v error -show_entries <kProbeEntries> -of flat (ffmpeg 5.1) on
// ffmpeg -f lavfi -i testsrc2=s=64x36:r=60:d=0.5 -f lavfi -i sine=d=0.5
// -f lavfi -i sine=f=880:d=0.5 -map 0:v -map 1:a -map 2:a
// -vf "select='lt(random(1),0.5)'" -fps_mode vfr -c:v libx264 -c:a:0 aac
// -c:a:1 libopus -shortest small.mkv: frames dropped at random from 60 fps,
// which Matroska's headers still give as both rates. Sums by ffprobe
// -count_packets and the sizes listed: video 16 packets, 1717 bytes; AAC 22,
// 4547; Opus 25, 4823.
constexpr const char* kDroppedFramesMkv = R"(packets.packet.0.stream_index=0
packets.packet.0.size="1429"
packets.packet.1.stream_index=1
packets.packet.1.size="258"
packets.packet.2.stream_index=0
packets.packet.2.size="12"
packets.packet.3.stream_index=2
packets.packet.3.size="294"
packets.packet.4.stream_index=0
packets.packet.4.size="12"
packets.packet.5.stream_index=1
packets.packet.5.size="258"
packets.packet.6.stream_index=2
packets.packet.6.size="180"
packets.packet.7.stream_index=0
packets.packet.7.size="12"
packets.packet.8.stream_index=1
packets.packet.8.size="146"
packets.packet.9.stream_index=0
packets.packet.9.size="12"
packets.packet.10.stream_index=2
packets.packet.10.size="181"
packets.packet.11.stream_index=1
packets.packet.11.size="186"
packets.packet.12.stream_index=2
packets.packet.12.size="183"
packets.packet.13.stream_index=0
packets.packet.13.size="62"
packets.packet.14.stream_index=1
packets.packet.14.size="222"
packets.packet.15.stream_index=2
packets.packet.15.size="179"
packets.packet.16.stream_index=0
packets.packet.16.size="15"
packets.packet.17.stream_index=1
packets.packet.17.size="186"
packets.packet.18.stream_index=2
packets.packet.18.size="183"
packets.packet.19.stream_index=2
packets.packet.19.size="181"
packets.packet.20.stream_index=1
packets.packet.20.size="206"
packets.packet.21.stream_index=0
packets.packet.21.size="34"
packets.packet.22.stream_index=2
packets.packet.22.size="183"
packets.packet.23.stream_index=1
packets.packet.23.size="199"
packets.packet.24.stream_index=2
packets.packet.24.size="184"
packets.packet.25.stream_index=1
packets.packet.25.size="236"
packets.packet.26.stream_index=2
packets.packet.26.size="183"
packets.packet.27.stream_index=0
packets.packet.27.size="12"
packets.packet.28.stream_index=1
packets.packet.28.size="208"
packets.packet.29.stream_index=2
packets.packet.29.size="185"
packets.packet.30.stream_index=1
packets.packet.30.size="238"
packets.packet.31.stream_index=2
packets.packet.31.size="184"
packets.packet.32.stream_index=0
packets.packet.32.size="33"
packets.packet.33.stream_index=1
packets.packet.33.size="222"
packets.packet.34.stream_index=2
packets.packet.34.size="185"
packets.packet.35.stream_index=0
packets.packet.35.size="14"
packets.packet.36.stream_index=2
packets.packet.36.size="184"
packets.packet.37.stream_index=1
packets.packet.37.size="211"
packets.packet.38.stream_index=0
packets.packet.38.size="13"
packets.packet.39.stream_index=2
packets.packet.39.size="183"
packets.packet.40.stream_index=1
packets.packet.40.size="153"
packets.packet.41.stream_index=0
packets.packet.41.size="13"
packets.packet.42.stream_index=2
packets.packet.42.size="185"
packets.packet.43.stream_index=1
packets.packet.43.size="191"
packets.packet.44.stream_index=2
packets.packet.44.size="184"
packets.packet.45.stream_index=1
packets.packet.45.size="208"
packets.packet.46.stream_index=2
packets.packet.46.size="185"
packets.packet.47.stream_index=1
packets.packet.47.size="188"
packets.packet.48.stream_index=0
packets.packet.48.size="18"
packets.packet.49.stream_index=2
packets.packet.49.size="184"
packets.packet.50.stream_index=0
packets.packet.50.size="14"
packets.packet.51.stream_index=1
packets.packet.51.size="170"
packets.packet.52.stream_index=2
packets.packet.52.size="183"
packets.packet.53.stream_index=2
packets.packet.53.size="185"
packets.packet.54.stream_index=1
packets.packet.54.size="221"
packets.packet.55.stream_index=0
packets.packet.55.size="12"
packets.packet.56.stream_index=2
packets.packet.56.size="184"
packets.packet.57.stream_index=1
packets.packet.57.size="247"
packets.packet.58.stream_index=2
packets.packet.58.size="185"
packets.packet.59.stream_index=1
packets.packet.59.size="202"
packets.packet.60.stream_index=2
packets.packet.60.size="184"
packets.packet.61.stream_index=1
packets.packet.61.size="191"
packets.packet.62.stream_index=2
packets.packet.62.size="312"
streams.stream.0.index=0
streams.stream.0.codec_name="h264"
streams.stream.0.codec_type="video"
streams.stream.0.width=64
streams.stream.0.height=36
streams.stream.0.sample_aspect_ratio="1:1"
streams.stream.0.display_aspect_ratio="16:9"
streams.stream.0.r_frame_rate="60/1"
streams.stream.0.avg_frame_rate="60/1"
streams.stream.0.start_time="0.023000"
streams.stream.0.duration="N/A"
streams.stream.0.bit_rate="N/A"
streams.stream.0.nb_frames="N/A"
streams.stream.1.index=1
streams.stream.1.codec_name="aac"
streams.stream.1.codec_type="audio"
streams.stream.1.sample_rate="44100"
streams.stream.1.channels=1
streams.stream.1.r_frame_rate="0/0"
streams.stream.1.avg_frame_rate="0/0"
streams.stream.1.start_time="0.000000"
streams.stream.1.duration="N/A"
streams.stream.1.bit_rate="N/A"
streams.stream.1.nb_frames="N/A"
streams.stream.2.index=2
streams.stream.2.codec_name="opus"
streams.stream.2.codec_type="audio"
streams.stream.2.sample_rate="48000"
streams.stream.2.channels=1
streams.stream.2.r_frame_rate="0/0"
streams.stream.2.avg_frame_rate="0/0"
streams.stream.2.start_time="0.009000"
streams.stream.2.duration="N/A"
streams.stream.2.bit_rate="N/A"
streams.stream.2.nb_frames="N/A"
format.start_time="0.000000"
format.duration="0.510000"
format.bit_rate="195764"
)";

struct StreamSum {
    std::int64_t index;
    std::int64_t packets;
    std::int64_t bytes;
};
constexpr StreamSum kSums[] = {{0, 16, 1717}, {1, 22, 4547}, {2, 25, 4823}};

void ExpectSums(const FlatAnswer& answer) {
    ASSERT_EQ(answer.packets.size(), 3u);
    for (const StreamSum& sum : kSums) {
        SCOPED_TRACE("stream " + std::to_string(sum.index));
        const auto found = answer.packets.find(sum.index);
        ASSERT_NE(found, answer.packets.end());
        EXPECT_EQ(found->second.packets, sum.packets);
        EXPECT_EQ(found->second.bytes, sum.bytes);
    }
    EXPECT_EQ(answer.streams.size(), 3u);
    EXPECT_EQ(answer.format.size(), 3u);
}

TEST(FlatAnswerReader, SumsEachStreamsPacketsInPiecesCutAnywhere) {
    const std::string answer = kDroppedFramesMkv;
    ExpectSums(ReadFlatAnswer(answer));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        FlatAnswerReader reader;
        for (std::size_t at = 0; at < answer.size(); at += piece)
            reader.Read(std::string_view(answer).substr(at, piece));
        // The packets' lines are summed, not kept.
        EXPECT_LT(reader.KeptBytes(), answer.size() / 2);
        ExpectSums(reader.Finish());
    }
}

TEST(FlatAnswerReader, KeepsNoPacketLineHoweverManyThereAre) {
    FlatAnswerReader reader;
    reader.Read("streams.stream.0.index=0\nstreams.stream.0.codec_type=\"video\"\n");
    const std::size_t kept = reader.KeptBytes();
    for (int packet = 0; packet < 100000; ++packet)
        reader.Read("packets.packet." + std::to_string(packet) + ".stream_index=0\npackets.packet." +
                    std::to_string(packet) + ".size=\"1000\"\n");
    EXPECT_EQ(reader.KeptBytes(), kept);
    const FlatAnswer answer = reader.Finish();
    EXPECT_EQ(answer.packets.at(0).packets, 100000);
    EXPECT_EQ(answer.packets.at(0).bytes, 100000000);
}

TEST(FlatAnswerReader, APacketOfFiguresOutOfRangeIsNotCounted) {
    const struct {
        const char* name;
        const char* lines;
        std::int64_t packets;  // of stream 0, after one good packet of 10 bytes
        std::int64_t bytes;
    } rows[] = {
        {"the size first", "packets.packet.1.size=\"5\"\npackets.packet.1.stream_index=0\n", 2, 15},
        {"no size", "packets.packet.1.stream_index=0\n", 1, 10},
        {"no stream", "packets.packet.1.size=\"5\"\n", 1, 10},
        {"a size not a number", "packets.packet.1.stream_index=0\npackets.packet.1.size=\"N/A\"\n", 1, 10},
        {"a negative size", "packets.packet.1.stream_index=0\npackets.packet.1.size=\"-5\"\n", 1, 10},
        {"a size beyond any packet",
         "packets.packet.1.stream_index=0\npackets.packet.1.size=\"9223372036854775807\"\n", 1, 10},
        {"a negative stream", "packets.packet.1.stream_index=-1\npackets.packet.1.size=\"5\"\n", 1, 10},
        {"no number", "packets.packet.x.stream_index=0\npackets.packet.x.size=\"5\"\n", 1, 10},
        {"no value", "packets.packet.1.stream_index\npackets.packet.1.size\n", 1, 10},
        {"the last line unended", "packets.packet.1.stream_index=0\npackets.packet.1.size=\"5\"", 2, 15},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FlatAnswer answer = ReadFlatAnswer(
            std::string("packets.packet.0.stream_index=0\npackets.packet.0.size=\"10\"\n") + row.lines);
        ASSERT_EQ(answer.packets.count(0), 1u);
        EXPECT_EQ(answer.packets.at(0).packets, row.packets);
        EXPECT_EQ(answer.packets.at(0).bytes, row.bytes);
        EXPECT_EQ(answer.packets.size(), 1u);
        EXPECT_TRUE(answer.streams.empty());
    }
}

TEST(ReadFfprobeSourceFacts, ThePacketsTellTheBytesTheFramesAndAVaryingRate) {
    const SourceFacts facts = ReadFfprobeSourceFacts(kDroppedFramesMkv);
    // The video's span: the file's 0.51 s from the video's start at 0.023 s.
    const double seconds = 0.51 - 0.023;
    EXPECT_EQ(facts.storedFrames, 16);
    EXPECT_EQ(facts.frameRate, FrameRateKind::VARIABLE);
    ASSERT_TRUE(facts.averageFramesPerSecond);
    EXPECT_DOUBLE_EQ(*facts.averageFramesPerSecond, 16 / seconds);
    EXPECT_EQ(facts.videoBitRateOrigin, VideoBitRateOrigin::PACKETS);
    EXPECT_EQ(facts.videoBitRate, static_cast<std::int64_t>(std::floor(1717 * 8 / seconds)));
    ASSERT_EQ(facts.audio.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("audio " + std::to_string(i));
        EXPECT_EQ(facts.audio[i].index, kSums[i + 1].index);
        EXPECT_EQ(facts.audio[i].packets, kSums[i + 1].packets);
        EXPECT_EQ(facts.audio[i].packetBytes, kSums[i + 1].bytes);
        EXPECT_EQ(facts.audio[i].bitRate, std::nullopt);  // Matroska gives none
    }
    EXPECT_EQ(facts.audio[0].codec, "aac");
    EXPECT_EQ(facts.audio[1].codec, "opus");

    // The dialog gets the frames stored at their average rate: the clip's true length.
    const ProbeOutcome outcome = ReadProbeOutput(kDroppedFramesMkv);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.frames, "16");
    EXPECT_NEAR(std::stod(outcome.frames) / std::stod(outcome.framesPerSecond), seconds, 1e-9);
}

TEST(ReadFfprobeSourceFacts, WithoutPacketsTheHeadersStand) {
    std::string headers;
    for (std::string_view rest = kDroppedFramesMkv; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.starts_with("packets.")) headers.append(line).append("\n");
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    const SourceFacts facts = ReadFfprobeSourceFacts(headers);
    EXPECT_EQ(facts.storedFrames, std::nullopt);
    EXPECT_EQ(facts.frameRate, FrameRateKind::CONSTANT);  // what the headers alone can tell
    EXPECT_EQ(facts.averageFramesPerSecond, 60.0);
    EXPECT_EQ(facts.videoBitRateOrigin, VideoBitRateOrigin::UNKNOWN);  // two audio rates unknown
    ASSERT_EQ(facts.audio.size(), 2u);
    EXPECT_EQ(facts.audio[0].packetBytes, std::nullopt);
    const ProbeOutcome outcome = ReadProbeOutput(headers);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.framesPerSecond, "60");
    EXPECT_EQ(outcome.frames, "29");  // 0.487 s at 60
}

// The real ffprobe on files of each muxer's making, 50 frames: whole, the
// video's packets summed as ffprobe lists them; cut short (as a full disk
// leaves them, trailer or index missing) or empty, never whole, whatever
// ffprobe's exit status.
TEST(ReadBackAttempt, AWholeFileReadsBackAndOneCutShortDoesNot) {
    const ScratchFolder folder("read-back");
    const TerminationSignals termination;
    for (const std::string extension : {"mp4", "mkv", "webm", "avi"}) {
        SCOPED_TRACE(extension);
        const std::string whole = folder.Path() + "/whole." + extension;
        const ChildResult made = RunChild(
            "ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=2", "-f",
                       "lavfi", "-i", "sine=d=2", "-c:v", extension == "webm" ? "libvpx-vp9" : "mpeg4",
                       "-c:a", extension == "webm" ? "libopus" : "mp2", whole});
        ASSERT_EQ(made.spawnError, 0) << "ffmpeg is installed by scripts/install-deps.sh test";
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const ChildResult counted =
            RunChild("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size",
                                 "-of", "csv=p=0", whole});
        std::int64_t sum = 0;
        for (std::size_t at = 0; at < counted.out.size();) {
            const std::size_t end = counted.out.find('\n', at);
            sum += std::stoll(counted.out.substr(at, end - at));
            at = end == std::string::npos ? counted.out.size() : end + 1;
        }
        const AttemptReadBack back = ReadBackAttempt(whole, 50, termination);
        EXPECT_TRUE(back.whole) << back.problem;
        EXPECT_EQ(back.videoStreamBytes, sum);

        const auto size = std::filesystem::file_size(whole);
        for (const auto kept : {size * 2 / 3, size / 3, decltype(size){0}}) {
            SCOPED_TRACE(kept);
            const std::string cut = folder.Path() + "/cut." + extension;
            std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(cut, kept);
            const AttemptReadBack cutBack = ReadBackAttempt(cut, 50, termination);
            EXPECT_FALSE(cutBack.whole);
            EXPECT_EQ(cutBack.videoStreamBytes, std::nullopt);
            EXPECT_FALSE(cutBack.problem.empty());
        }
    }
}

}  // namespace
