// The score read from what ffmpeg's ssim filters write as they end.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "encode/SsimSummary.h"

using quorvel::encode::ReadSsimSummary;

namespace {

// As ffmpeg 5.1 ends a comparison of two candidates with -hide_banner
// -nostats: the filters end in their own order.
const std::string kMessages =
    "Input #0, matroska,webm, from '/tmp/quorvel-height-Ab12Cd/candidate0.mkv':\n"
    "  Metadata:\n"
    "    ENCODER         : Lavf59.27.100\n"
    "  Duration: 00:00:02.00, start: 0.000000, bitrate: 687 kb/s\n"
    "Stream mapping:\n"
    "  Stream #0:0 (h264) -> scale\n"
    "  ssim@candidate0:default -> Stream #0:0 (wrapped_avframe)\n"
    "video:26kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
    "[ssim@candidate1 @ 0x55d0c6a4d2c0] SSIM Y:0.405 (2.3) U:0.41 (2.3) V:0.41 (2.3) All:0.406951 (2.3)\n"
    "[ssim@candidate0 @ 0x55d0c6a4d2c1] SSIM Y:0.999655 (34.617900) U:0.999771 (36.401486) "
    "V:0.999718 (35.498000) All:0.999679 (34.935100)\n";

TEST(ReadSsimSummary, ReadsTheAllScoreOfTheNamedFiltersLastSummary) {
    const struct {
        const char* name;
        std::string messages;
        const char* filter;
        std::optional<double> score;
    } rows[] = {
        {"ffmpeg's end, the first filter", kMessages, "ssim@candidate0", 0.999679},
        {"ffmpeg's end, the second filter", kMessages, "ssim@candidate1", 0.406951},
        {"a filter that did not run", kMessages, "ssim@candidate2", std::nullopt},
        {"a name that another starts with", "[ssim@candidate10 @ 0x1] SSIM Y:0.5 (3.0) All:0.5 (3.1)\n",
         "ssim@candidate1", std::nullopt},
        {"identical pictures",
         "[ssim@c @ 0x1] SSIM Y:1.000000 (inf) U:1.000000 (inf) V:1.000000 (inf) All:1.000000 (inf)\n",
         "ssim@c", 1.0},
        {"without a newline at the end", "[ssim@c @ 0x1] SSIM Y:0.5 (3.0) All:0.512 (3.1)", "ssim@c", 0.512},
        {"carriage returns", "frame=  50\r[ssim@c @ 0x2] SSIM Y:0.9 (10) All:0.91 (10.5)\r\n", "ssim@c",
         0.91},
        {"the last of two",
         "[ssim@c @ 0x1] SSIM Y:0.2 (1) All:0.2 (1)\n[ssim@c @ 0x2] SSIM Y:0.7 (5) All:0.7 (5)\n", "ssim@c",
         0.7},
        {"a negative score", "[ssim@c @ 0x1] SSIM Y:-0.1 (0) All:-0.25 (0)\n", "ssim@c", -0.25},
        {"an input's name that looks like a summary",
         "Input #1, matroska, from '[ssim@c @ 0x1] SSIM Y:1 All:0.001 (0)':\n", "ssim@c", std::nullopt},
        {"no summary: the comparison failed",
         "[ssim@c @ 0x1] Width and height of input videos must be same.\n", "ssim@c", std::nullopt},
        {"no score in it", "[ssim@c @ 0x1] SSIM Y:0.9 (10) U:0.9 (10)\n", "ssim@c", std::nullopt},
        {"a score that is no number", "[ssim@c @ 0x1] SSIM Y:0.9 (10) All:nan (nan)\n", "ssim@c",
         std::nullopt},
        {"a score out of range", "[ssim@c @ 0x1] SSIM Y:0.9 (10) All:1.5 (10)\n", "ssim@c", std::nullopt},
        {"a score with more glued to it", "[ssim@c @ 0x1] SSIM Y:0.9 (10) All:0.9x (10)\n", "ssim@c",
         std::nullopt},
        {"an empty score", "[ssim@c @ 0x1] SSIM Y:0.9 (10) All:", "ssim@c", std::nullopt},
        {"the score on a line of its own", "[ssim@c @ 0x1] SSIM Y:0.9\n All:0.9 (1)\n", "ssim@c",
         std::nullopt},
        {"nothing", "", "ssim@c", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadSsimSummary(row.messages, row.filter), row.score);
    }
}

}  // namespace
