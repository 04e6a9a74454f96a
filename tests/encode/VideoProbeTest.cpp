// The probe's reading of ffprobe's flat answer, and its running against a
// fake ffprobe on PATH.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "encode/VideoProbe.h"

#include "tests/encode/FakeFfmpeg.h"

using quorvel::encode::ProbeOutcome;
using quorvel::encode::ProbeVideo;
using quorvel::encode::ReadProbeOutput;
using quorvel::test_support::FakeFfprobe;
using quorvel::test_support::FakeOnPath;

namespace {

// The video stream alone, as ffprobe -select_streams v:0 -show_entries
// stream=...:format=... -of flat answers: its type unasked, the stream 0.
std::string Answer(const std::string& rate, const std::string& frames, const std::string& duration,
                   const std::string& start = "0.000000", const std::string& fileDuration = "1.600000") {
    return "streams.stream.0.r_frame_rate=\"" + rate + "\"\n" + "streams.stream.0.avg_frame_rate=\"" + rate +
           "\"\n" + "streams.stream.0.start_time=\"" + start + "\"\n" + "streams.stream.0.duration=\"" +
           duration + "\"\n" + "streams.stream.0.nb_frames=\"" + frames + "\"\n" +
           "format.start_time=\"0.000000\"\n" + "format.duration=\"" + fileDuration + "\"\n";
}

TEST(ReadProbeOutput, ReadsTheRateAndTheCountTheDialogCanHold) {
    const struct {
        const char* name;
        std::string answer;
        std::string fps;
        std::string frames;
    } rows[] = {
        {"the stream's count", Answer("30000/1001", "30", "1.001000"), "29.97002997002997", "30"},
        {"the file's duration times the rate", Answer("25/1", "N/A", "N/A"), "25", "40"},
        {"from the video's own start", Answer("25/1", "N/A", "N/A", "0.021000", "2.021000"), "25", "50"},
        {"the stream's duration", Answer("24/1", "N/A", "10.000000"), "24", "240"},
        {"avg_frame_rate unknown",
         "streams.stream.0.r_frame_rate=\"50/1\"\nstreams.stream.0.avg_frame_rate=\"0/0\"\n"
         "streams.stream.0.nb_frames=\"7\"\n",
         "50", "7"},
        {"the most frames", Answer("25/1", "2147483647", "N/A"), "25", "2147483647"},
        {"one frame", Answer("25/1", "N/A", "0.040000"), "25", "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProbeOutcome outcome = ReadProbeOutput(row.answer);
        EXPECT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.framesPerSecond, row.fps);
        EXPECT_EQ(outcome.frames, row.frames);
    }
}

TEST(ReadProbeOutput, RefusesFiguresTheDialogCannotHold) {
    const struct {
        const char* name;
        std::string answer;
        std::string error;
    } rows[] = {
        {"2^32 + 1500 frames, which would wrap to 1500", Answer("25/1", "4294968796", "N/A"),
         "the video stream's frame count 4294968796 is out of range (1 to 2147483647)"},
        {"one frame too many", Answer("25/1", "2147483648", "N/A"),
         "the video stream's frame count 2147483648 is out of range (1 to 2147483647)"},
        {"a start past the end", Answer("25/1", "N/A", "N/A", "42.000000", "2.000000"),
         "the video stream's frame count -1000 is out of range (1 to 2147483647)"},
        {"a duration of no frame", Answer("25/1", "N/A", "0.010000"),
         "the video stream's frame count 0 is out of range (1 to 2147483647)"},
        {"a duration beyond counting", Answer("25/1", "N/A", "1e300"),
         "the video stream's duration is out of range"},
        {"a rate beyond counting", Answer("9000000000000000000/1", "N/A", "N/A"),
         "the video stream's duration is out of range"},
        {"no rate", Answer("0/0", "30", "N/A"), "the video stream has no frame rate"},
        {"no length", Answer("25/1", "N/A", "N/A", "0.000000", "N/A"),
         "the video stream has neither a frame count nor a duration"},
        {"no video stream", "format.duration=\"1.000000\"\n", "no video stream"},
        {"an HLS playlist", Answer("25/1", "50", "N/A") + "format.format_name=\"hls\"\n",
         "a list of other files to read (ffprobe reads it as hls), not a video file; give the video itself"},
        {"a concatenation", Answer("25/1", "50", "N/A") + "format.format_name=\"concat\"\n",
         "a list of other files to read (ffprobe reads it as concat), not a video file; give the video "
         "itself"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProbeOutcome outcome = ReadProbeOutput(row.answer);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, row.error);
    }
}

TEST(ProbeVideo, StopsAnFfprobeThatNeverAnswersAtTheLimit) {
    const FakeFfprobe fake("exec sleep 30");
    const FakeOnPath onPath(fake);
    const auto start = std::chrono::steady_clock::now();
    const ProbeOutcome outcome = ProbeVideo(fake.Clip(), std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.interruptedBy, 0);
    EXPECT_EQ(outcome.error, "ffprobe wrote nothing for 0.3 s; stopped");
}

TEST(ProbeVideo, ReadsWhatFfprobeAnswers) {
    const FakeFfprobe fake(
        "printf '%s\\n' 'streams.stream.0.avg_frame_rate=\"25/1\"' 'streams.stream.0.nb_frames=\"75\"'");
    const FakeOnPath onPath(fake);
    const ProbeOutcome outcome = ProbeVideo(fake.Clip());
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.framesPerSecond, "25");
    EXPECT_EQ(outcome.frames, "75");
}

// ffprobe would drain a FIFO and leave pass 1 waiting for ever, and open
// the files a playlist names: such an INPUT is refused before ffprobe runs,
// which the fake would mark.
TEST(ProbeVideo, RefusesWhatCannotBeReadAgainFromItsStart) {
    const FakeFfprobe fake("touch \"$(dirname \"$0\")/ran\"; sleep 30");
    const FakeOnPath onPath(fake);
    const std::string fifo = fake.Folder() + "/clip.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketName = fake.Folder() + "/clip.socket";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    socketName.copy(address.sun_path, socketName.size());
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Lists that would have ffprobe open the files they name, under a video's name.
    const std::string playlist = fake.Folder() + "/holiday.mp4";
    std::ofstream(playlist) << "\xEF\xBB\xBF#EXTM3U\n#EXTINF:10,\nsecret.ts\n";
    const std::string concatenation = fake.Folder() + "/list.mkv";
    std::ofstream(concatenation) << "ffconcat version 1.0\nfile other.mkv\n";
    const struct {
        std::string file;
        std::string error;
    } rows[] = {
        {fifo, "a FIFO, not a regular file that the probe and each pass can read again from its start"},
        {socketName,
         "a socket, not a regular file that the probe and each pass can read again from its start"},
        {"/dev/zero",
         "a device, not a regular file that the probe and each pass can read again from its start"},
        {fake.Folder(),
         "a folder, not a regular file that the probe and each pass can read again from its start"},
        {playlist,
         "a list of other files to read (an HLS playlist), not a video file; give the video itself"},
        {concatenation,
         "a list of other files to read (a concatenation list), not a video file; give the video itself"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const ProbeOutcome outcome = ProbeVideo(row.file, std::chrono::milliseconds(2000));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, row.error);
    }
    close(listening);
    EXPECT_NE(access((fake.Folder() + "/ran").c_str(), F_OK), 0) << "ffprobe ran";
}

TEST(ProbeVideo, TheManualStatesItsTimeLimit) {
    std::ifstream manual(QUORVEL_CLI_MANUAL_SOURCE);
    const std::string text((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << QUORVEL_CLI_MANUAL_SOURCE;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(quorvel::encode::kProbeTimeLimit).count();
    EXPECT_NE(text.find("Once ffprobe has written nothing for " + std::to_string(seconds) + " seconds"),
              std::string::npos);
}

}  // namespace
