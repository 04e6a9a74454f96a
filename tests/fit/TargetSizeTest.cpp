// A target as people type it: units whatever their case, a comma where it
// can only be the decimal mark, a preset's key or name; a bare number as the
// dialog's MB, said so; a comma that could be read two ways refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/DecimalText.h"

#include "fit/FitReport.h"
#include "fit/MediaPresets.h"
#include "fit/TargetSize.h"
#include "fit/UploadLimits.h"

namespace {

using namespace quorvel::fit;
using quorvel::IntegerText;

TEST(ParseTargetSize, TakesEachUnitAndNothingElse) {
    const struct {
        const char* text;
        std::optional<double> bytes;
    } rows[] = {
        {"10", 10485760.0},
        {"700", 734003200.0},
        {"0.5", 524288.0},
        {" 10 ", 10485760.0},
        {"1000 B", 1000.0},
        {"1000B", 1000.0},
        {"1.5 B", 1.0},
        {"8 KiB", 8192.0},
        {"8 MiB", 8388608.0},
        {"2 GiB", 2147483648.0},
        {"8 kB", 8000.0},
        {"25 MB", 25000000.0},
        {"4.7 GB", 4700000000.0},
        {"1e3 kB", 1000000.0},
        {"1099511627776 B", 1099511627776.0},
        {"8 PiB", std::nullopt},
        {"9007199254740992 B", kLargestTargetBytes},
        {"9007199254740994 B", std::nullopt},
        // Units whatever their case, a comma as the decimal mark.
        {"10 mb", 10000000.0},
        {"10 KB", 10000.0},
        {"10 TB", std::nullopt},
        {"10 MB x", std::nullopt},
        {"10,5", 11010048.0},
        {"MB", std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-10", std::nullopt},
        {"0.5 B", std::nullopt},
        {"1e400", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseTargetSize(row.text), row.bytes);
    }
}

TEST(TargetRefusal, TellsATooLargeSizeFromNoSize) {
    const struct {
        const char* text;
        std::string_view refusal;
    } rows[] = {
        {"1e15", kTargetTooLargeRefusal},
        // A unit above those taken is said to be too large, whatever the number.
        {"8 PiB", kTargetUnitTooLargeRefusal},
        {"1TB", kTargetUnitTooLargeRefusal},
        {"-1 TB", kTargetRefusal},
        {"9007199254740994 B", kTargetTooLargeRefusal},
        {"1e400", kTargetTooLargeRefusal},
        {"1e7 GiB", kTargetTooLargeRefusal},
        {"-1e15", kTargetRefusal},
        {"0", kTargetRefusal},
        {"abc", kTargetRefusal},
        {"1e15 TB", kTargetUnitTooLargeRefusal},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseTargetSize(row.text), std::nullopt);
        EXPECT_EQ(TargetRefusal(row.text), row.refusal);
    }
    // The refusal states the largest as it is.
    EXPECT_NE(
        kTargetTooLargeRefusal.find(IntegerText(static_cast<std::int64_t>(kLargestTargetBytes)) + " bytes"),
        std::string_view::npos);
}

TEST(TargetReading, ReadsTypedSizesAndSaysWhatIsNotObvious) {
    const struct {
        const char* text;
        std::optional<double> bytes;
        std::string note;
    } rows[] = {
        {"8", 8388608.0,
         "8 read as 8 MB as the calculator counts them: 8,388,608 bytes; \"8 MB\" is 8,000,000"},
        {"1000000", 1048576000000.0,
         "1000000 read as 1000000 MB as the calculator counts them: 1,048,576,000,000 bytes; \"1000000 MB\" "
         "is "
         "1,000,000,000,000"},
        {" 0.5 ", 524288.0,
         "0.5 read as 0.5 MB as the calculator counts them: 524,288 bytes; \"0.5 MB\" is 500,000"},
        {"8 MB", 8000000.0, ""},
        {"8mb", 8000000.0, ""},
        {"8 Mb", 8000000.0, ""},
        {"8M", 8000000.0, ""},
        {"500KB", 500000.0, ""},
        {"500kb", 500000.0, ""},
        {"500 kB", 500000.0, ""},
        {"2 k", 2000.0, ""},
        {"3 KIB", 3072.0, ""},
        {"1 mib", 1048576.0, ""},
        {"2G", 2000000000.0, ""},
        {"1 gIb", 1073741824.0, ""},
        {"1000000 bytes", 1000000.0, ""},
        {"1 byte", 1.0, ""},
        {"1000 b", 1000.0, ""},
        // A comma that cannot separate thousands is the decimal mark, and said so.
        {"1,5 MB", 1500000.0, "1,5 MB read as 1.5 MB: 1,500,000 bytes"},
        {"0,25 GiB", 268435456.0, "0,25 GiB read as 0.25 GiB: 268,435,456 bytes"},
        {"2,5000 kB", 2500.0, "2,5000 kB read as 2.5 kB: 2,500 bytes"},
        {"1,5", 1572864.0,
         "1,5 read as 1.5 MB as the calculator counts them: 1,572,864 bytes; \"1.5 MB\" is 1,500,000"},
        // Commas in groups of three, more than one or before a point, separate thousands.
        {"1,000,000 bytes", 1000000.0, ""},
        {"1,500.5 kB", 1500500.0, ""},
        {"12,345,678 B", 12345678.0, ""},
        // Refused, with no note.
        {"1,000 MB", std::nullopt, ""},
        {"1234,567", std::nullopt, ""},
        {"1,00,000", std::nullopt, ""},
        {"1.000,5 MB", std::nullopt, ""},
        {"1,5,5", std::nullopt, ""},
        {",5 MB", std::nullopt, ""},
        {"8 mbit", std::nullopt, ""},
        {"8 MBs", std::nullopt, ""},
        {"1 tb", std::nullopt, ""},
        {"discord 2", std::nullopt, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseTargetSize(row.text), row.bytes);
        EXPECT_EQ(TargetReadingNote(row.text), row.note);
    }
}

TEST(TargetReading, RefusesACommaReadableTwoWaysSayingHowToWriteEither) {
    const struct {
        const char* text;
        std::string refusal;
    } rows[] = {
        {"1,000 MB",
         "has a comma that may be a decimal mark or a thousands separator: write \"1.000 MB\" or \"1000 "
         "MB\", "
         "whichever is meant"},
        {" 1234,567 ",
         "has a comma that may be a decimal mark or a thousands separator: write \"1234.567\" or "
         "\"1234567\", "
         "whichever is meant"},
        {"1,00,000", std::string(kTargetCommaRefusal)},
        {"1.000,5 MB", std::string(kTargetCommaRefusal)},
        {"1,5,5", std::string(kTargetCommaRefusal)},
        {"1 tb", std::string(kTargetUnitTooLargeRefusal)},
        {"8 PIB", std::string(kTargetUnitTooLargeRefusal)},
        {"8 mbit", std::string(kTargetRefusal)},
        {"9000000000 MiB", std::string(kTargetTooLargeRefusal)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseTargetSize(row.text), std::nullopt);
        EXPECT_EQ(TargetRefusal(row.text), row.refusal);
    }
}

// Every row of both tables, by its key or its name in any case, is the size
// it offers, and the note names it with that size.
TEST(TargetReading, TakesEachPresetByKeyOrNameWhateverTheCase) {
    for (const UploadLimit& limit : kUploadLimits) {
        SCOPED_TRACE(std::string(limit.key));
        const double offered = static_cast<double>(OfferedFileBytes(limit));
        std::string upper(limit.label);
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        for (const std::string& text :
             {std::string(limit.key), upper, " " + std::string(limit.label) + " "}) {
            EXPECT_EQ(ParseTargetSize(text), offered) << text;
            const std::string note = TargetReadingNote(text);
            EXPECT_TRUE(note.starts_with(std::string(limit.label) + " (" + std::string(limit.publishedLimit)))
                << note;
            EXPECT_NE(note.find(GroupedDigits(OfferedFileBytes(limit)) + " bytes"), std::string::npos)
                << note;
        }
    }
    for (const MediaPreset& medium : kMediaPresets) {
        SCOPED_TRACE(std::string(medium.key));
        EXPECT_EQ(ParseTargetSize(medium.key), static_cast<double>(medium.largestFileBytes));
        EXPECT_EQ(ParseTargetSize(medium.name), static_cast<double>(medium.largestFileBytes));
        EXPECT_EQ(TargetReadingNote(medium.key),
                  std::string(medium.name) + ": " + GroupedDigits(medium.largestFileBytes) +
                      " bytes, the largest single file that fits on the blank");
    }
}

TEST(TargetReading, AMailPresetSaysItsLimitCountsTheWholeMessage) {
    for (const UploadLimit& limit : kUploadLimits) {
        if (limit.carriage != UploadCarriage::BASE64_MAIL) continue;
        SCOPED_TRACE(std::string(limit.key));
        EXPECT_EQ(TargetReadingNote(limit.key),
                  std::string(limit.label) + " (" + std::string(limit.publishedLimit) +
                      " limit for the whole message): " + GroupedDigits(OfferedFileBytes(limit)) +
                      " bytes, what fits once encoded for mail");
    }
}

}  // namespace
