// ffmpeg's -progress answer read in pieces cut anywhere.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encode/FfmpegProgress.h"

using quorvel::encode::FfmpegProgressReader;
using quorvel::encode::FfmpegProgressReport;

namespace {

// Two blocks as ffmpeg 5.1 writes them: before the first frame, and the end.
const std::string kAnswer =
    "frame=0\nfps=0.00\nstream_0_0_q=0.0\nbitrate=N/A\ntotal_size=0\nout_time_us=N/A\nout_time_ms=N/A\n"
    "out_time=N/A\ndup_frames=0\ndrop_frames=0\nspeed=N/A\nprogress=continue\n"
    "frame=250\nfps=61.93\nstream_0_0_q=-1.0\nbitrate=1005.3kbits/s\ntotal_size=1256646\n"
    "out_time_us=10000000\nout_time_ms=10000000\nout_time=00:00:10.000000\ndup_frames=0\ndrop_frames=0\n"
    "speed=2.48x\nprogress=end\n";

std::vector<FfmpegProgressReport> ReadInPieces(const std::string& text, std::size_t pieceSize) {
    std::vector<FfmpegProgressReport> reports;
    FfmpegProgressReader reader([&](const FfmpegProgressReport& report) { reports.push_back(report); });
    for (std::size_t at = 0; at < text.size(); at += pieceSize) reader.Read(text.substr(at, pieceSize));
    return reports;
}

TEST(FfmpegProgress, ReadsEachBlockWhateverTheCut) {
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, std::size_t{64}, kAnswer.size()}) {
        SCOPED_TRACE(pieceSize);
        const std::vector<FfmpegProgressReport> reports = ReadInPieces(kAnswer, pieceSize);
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].frame, 0);
        EXPECT_EQ(reports[0].outputSeconds, std::nullopt);
        EXPECT_EQ(reports[0].speed, std::nullopt);
        EXPECT_FALSE(reports[0].end);
        EXPECT_EQ(reports[1].frame, 250);
        EXPECT_EQ(reports[1].outputSeconds, 10.0);
        EXPECT_EQ(reports[1].speed, 2.48);
        EXPECT_TRUE(reports[1].end);
    }
}

TEST(FfmpegProgress, TakesOnlyWhatReadsWhole) {
    const struct {
        const char* block;
        std::optional<double> seconds;
        std::optional<double> speed;
        std::optional<std::int64_t> frame;
    } rows[] = {
        // Before the first frame ffmpeg may write int64's lowest as the time.
        {"out_time_us=-9223372036854775807\nspeed=0x\n", std::nullopt, 0.0, std::nullopt},
        {"out_time_us=1500000\r\nspeed= 1.5x\r\nframe=12\r\n", 1.5, 1.5, 12},
        {"out_time_us=12ab\nspeed=1.5\nframe=\n", std::nullopt, std::nullopt, std::nullopt},
        {"out_time_us=99999999999999999999\nspeed=nanx\nframe=-\n", std::nullopt, std::nullopt, std::nullopt},
        {"no equals sign\n=\nout_time_us\n", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.block);
        const std::vector<FfmpegProgressReport> reports =
            ReadInPieces(std::string(row.block) + "progress=continue\n", 3);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].outputSeconds, row.seconds);
        EXPECT_EQ(reports[0].speed, row.speed);
        EXPECT_EQ(reports[0].frame, row.frame);
    }
}

TEST(FfmpegProgress, ALineLongerThanAnyFfmpegWritesIsDroppedNotGrown) {
    // A key that would read were it cut to the first kilobyte must not.
    const std::string endless = "frame=1" + std::string(100000, '0') + "\nprogress=continue\n";
    const std::vector<FfmpegProgressReport> reports = ReadInPieces(endless, 4096);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].frame, std::nullopt);
    // And the figures of a block do not leak into the next.
    const std::vector<FfmpegProgressReport> two =
        ReadInPieces("frame=5\nprogress=continue\nspeed=2x\nprogress=continue\n", 5);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].frame, std::nullopt);
    EXPECT_EQ(two[1].speed, 2.0);
}

}  // namespace
