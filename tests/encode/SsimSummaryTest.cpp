// The score read from what ffmpeg's ssim filter writes as it ends.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "encode/SsimSummary.h"

using quorvel::encode::ReadSsimSummary;

namespace {

// As ffmpeg 5.1 ends a comparison with -hide_banner -nostats.
const std::string kMessages =
    "Input #0, matroska,webm, from '/tmp/quorvel-height-Ab12Cd/sample.mkv':\n"
    "  Metadata:\n"
    "    ENCODER         : Lavf59.27.100\n"
    "  Duration: 00:00:02.00, start: 0.000000, bitrate: 687 kb/s\n"
    "Stream mapping:\n"
    "  Stream #0:0 (h264) -> scale\n"
    "  ssim:default -> Stream #0:0 (wrapped_avframe)\n"
    "video:26kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
    "[Parsed_ssim_6 @ 0x55d0c6a4d2c0] SSIM Y:0.999655 (34.617900) U:0.999771 (36.401486) "
    "V:0.999718 (35.498000) All:0.999679 (34.935100)\n";

TEST(ReadSsimSummary, ReadsTheAllScoreOfTheLastSummary) {
    const struct {
        const char* name;
        std::string messages;
        std::optional<double> score;
    } rows[] = {
        {"ffmpeg's end", kMessages, 0.999679},
        {"identical pictures",
         "[Parsed_ssim_0 @ 0x1] SSIM Y:1.000000 (inf) U:1.000000 (inf) V:1.000000 (inf) "
         "All:1.000000 (inf)\n",
         1.0},
        {"without a newline at the end", "[Parsed_ssim_0 @ 0x1] SSIM Y:0.5 (3.0) All:0.512 (3.1)", 0.512},
        {"carriage returns", "frame=  50\r[Parsed_ssim_2 @ 0x2] SSIM Y:0.9 (10) All:0.91 (10.5)\r\n", 0.91},
        {"the last of two",
         "[Parsed_ssim_0 @ 0x1] SSIM Y:0.2 (1) All:0.2 (1)\n"
         "[Parsed_ssim_1 @ 0x2] SSIM Y:0.7 (5) All:0.7 (5)\n",
         0.7},
        {"a negative score", "[Parsed_ssim_0 @ 0x1] SSIM Y:-0.1 (0) All:-0.25 (0)\n", -0.25},
        {"a name that looks like a summary comes before it",
         "Input #1, matroska, from '] SSIM Y:1 All:0.001 (0)':\n" + kMessages, 0.999679},
        {"no summary: the comparison failed",
         "[Parsed_ssim_6 @ 0x1] Width and height of input videos must be same.\n", std::nullopt},
        {"no score in it", "[Parsed_ssim_6 @ 0x1] SSIM Y:0.9 (10) U:0.9 (10)\n", std::nullopt},
        {"a score that is no number", "[Parsed_ssim_6 @ 0x1] SSIM Y:0.9 (10) All:nan (nan)\n", std::nullopt},
        {"a score out of range", "[Parsed_ssim_6 @ 0x1] SSIM Y:0.9 (10) All:1.5 (10)\n", std::nullopt},
        {"a score with more glued to it", "[Parsed_ssim_6 @ 0x1] SSIM Y:0.9 (10) All:0.9x (10)\n",
         std::nullopt},
        {"an empty score", "[Parsed_ssim_6 @ 0x1] SSIM Y:0.9 (10) All:", std::nullopt},
        {"the score on a line of its own is not the summary's", "[p] SSIM Y:0.9\n All:0.9 (1)\n",
         std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadSsimSummary(row.messages), row.score);
    }
}

}  // namespace
