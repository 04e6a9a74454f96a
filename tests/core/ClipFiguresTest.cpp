// The clip's figures as the recalculation reads them, from the ten texts.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/ClipFigures.h"
#include "core/Conversions.h"
#include "core/FieldIds.h"
#include "core/Fields.h"

using namespace quorvel;

namespace {

TEST(ReadFieldFigures, ReadsAsTheRecalculationReads) {
    const struct {
        const char* name;
        FieldTexts texts;  // frames, fps, minutes, seconds, audio kbyte, audio kbit, video, gain, disk, bytes
        // Frames wrap to 32 bits: 4294967297 is 2^32 + 1 and reads as 1.
        std::int32_t frames;
        // Reading stops at the first character that cannot continue a number: " 12x" gives 12 and
        // the comma ends "29,97" at 29. "1e400" overflows to HUGE_VAL.
        double framesPerSecond;
        // A text with no number, such as abc, reads as 0, and "-1" stays -1.
        std::int32_t audioKbit;
        double diskMegabytes;
        // Computed as minutes * 60 + seconds in 32 bits. 1 minute and -75 seconds give -15, and
        // 35791395 minutes give 2147483700, which wraps to -2147483596.
        std::int32_t totalSeconds;
        std::int64_t bytes;
    } rows[] = {
        {"opening",
         {"150000", "25", "100", "0", "15", "120", "910", "0", "756.59", "793343999 Bytes"},
         150000,
         25.0,
         120,
         756.59,
         6000,
         793343999},
        // 0 frames and 0 frames per second count as 1, "-0" too.
        {"zeros_count_as_one",
         {"0", "-0", "0", "0", "0", "0", "0", "0", "0", "0 Bytes"},
         1,
         1.0,
         0,
         0.0,
         0,
         0},
        {"lenient",
         {" 12x", "29,97", "1", "-75", "", "abc", "", "", "1e3", "abc"},
         12,
         29.0,
         0,
         1000.0,
         -15,
         0},
        {"wraps",
         {"4294967297", "1e400", "35791395", "0", "0", "-1", "0", "0", "-1", "-5 Bytes"},
         1,
         HUGE_VAL,
         -1,
         -1.0,
         -2147483596,
         -5},
        {"largest_byte_count",
         {"1", "1", "0", "0", "0", "0", "0", "0", "0", "9223372036854775807 Bytes"},
         1,
         1.0,
         0,
         0.0,
         0,
         9223372036854775807},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FieldFigures figures = ReadFieldFigures(ViewsOf(row.texts));
        EXPECT_EQ(figures.clip.frames, row.frames);
        EXPECT_EQ(figures.clip.framesPerSec, row.framesPerSecond);
        EXPECT_EQ(figures.clip.audioKBit, row.audioKbit);
        EXPECT_EQ(figures.clip.diskSpaceMB, row.diskMegabytes);
        EXPECT_EQ(figures.clip.totalSeconds, row.totalSeconds);
        EXPECT_EQ(figures.bytes, row.bytes);
    }
}

TEST(ParseByteCount, ReadsBackWhatFormatBytesWrote) {
    for (const std::int64_t bytes :
         {std::int64_t{0}, std::int64_t{-5}, std::int64_t{793343999}, std::int64_t{4699717632},
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(bytes);
        // Every value round-trips, including the 64-bit minimum and maximum.
        EXPECT_EQ(ParseByteCount(FormatBytes(bytes)), bytes);
    }
    // Anything else reads as 0, a count beyond 64 bits too.
    for (const char* text : {"", "Bytes", " 5 Bytes", "+5 Bytes", "99999999999999999999 Bytes"}) {
        SCOPED_TRACE(text);
        // A missing number, a leading space, a plus sign and twenty digits beyond the 64-bit range
        // all give 0 rather than a partial value.
        EXPECT_EQ(ParseByteCount(text), 0);
    }
}

}  // namespace
