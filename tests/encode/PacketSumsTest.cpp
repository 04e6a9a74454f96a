// The packets' lines of ffprobe's answer: summed as they come, in pieces
// cut anywhere, and what they tell of the source (exact bytes, the frames
// a file stores, a rate that varies where the headers do not say so).
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encode/AttemptReadBack.h"
#include "encode/ChildProcess.h"
#include "encode/FfprobeSourceFacts.h"
#include "encode/FlatAnswer.h"
#include "encode/TerminationSignals.h"
#include "encode/VideoProbe.h"

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/RecordedAnswer.h"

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
using quorvel::test_support::RecordedAnswer;
using quorvel::test_support::ScratchFolder;

namespace {

// Frames dropped at random from 60 fps into Matroska, whose headers still
// give it as both rates (the commands that made it head the file). Sums by
// ffprobe -count_packets and the sizes listed: video 16 packets, 1717
// bytes; AAC 22, 4547; Opus 25, 4823.
const std::string& DroppedFramesMkv() {
    static const std::string answer = RecordedAnswer("dropped-frames.mkv");
    return answer;
}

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
    const std::string answer = DroppedFramesMkv();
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
    const SourceFacts facts = ReadFfprobeSourceFacts(DroppedFramesMkv());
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
    const ProbeOutcome outcome = ReadProbeOutput(DroppedFramesMkv());
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.frames, "16");
    EXPECT_NEAR(std::stod(outcome.frames) / std::stod(outcome.framesPerSecond), seconds, 1e-9);
}

TEST(ReadFfprobeSourceFacts, WithoutPacketsTheHeadersStand) {
    std::string headers;
    for (std::string_view rest = DroppedFramesMkv(); !rest.empty();) {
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

// A clip remuxed into Matroska: both header rates 30/1 and no count, so
// that only the steps between the video's stamps tell how its rate goes.
TEST(ReadFfprobeSourceFacts, TheStampsTellAVaryingRateTheHeadersHide) {
    const struct {
        const char* name;
        std::vector<std::int64_t> steps;  // ms, repeated in turn
        bool stamped;
        FrameRateKind kind;
    } rows[] = {
        {"a phone's varying steps", {33, 17, 50}, true, FrameRateKind::VARIABLE},
        {"30 fps rounded to ms", {33, 33, 34}, true, FrameRateKind::CONSTANT},
        {"no stamps: the headers' word", {33, 17, 50}, false, FrameRateKind::CONSTANT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string answer =
            "streams.stream.0.index=0\nstreams.stream.0.codec_type=\"video\"\n"
            "streams.stream.0.r_frame_rate=\"30/1\"\nstreams.stream.0.avg_frame_rate=\"30/1\"\n";
        std::int64_t ms = 0;
        for (std::size_t i = 0; i < 30; ++i) {
            const std::string packet = "packets.packet." + std::to_string(i) + ".";
            answer += packet + "stream_index=0\n" + packet + "size=\"100\"\n";
            if (row.stamped) answer += packet + "pts=" + std::to_string(ms) + "\n";
            ms += row.steps[i % row.steps.size()];
        }
        // 30 frames in 1 s, as both header rates give them.
        answer += "format.duration=\"1.000000\"\n";
        EXPECT_EQ(ReadFfprobeSourceFacts(answer).frameRate, row.kind);
    }
}

}  // namespace
