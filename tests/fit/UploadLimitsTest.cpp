// The upload limits' table and the file size each offers: mail's base64 at
// the edges of its lines and of the limit, and each row held to its own
// published wording.
#include <cstdint>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "fit/MediaPresets.h"
#include "fit/TargetSize.h"
#include "fit/UploadLimits.h"
#include "fit/UploadLimitsJson.h"

namespace {

using namespace quorvel::fit;

TEST(MailEncodedBytes, FourCharactersForEachThreeBytesBegunAndCrlfEndingEachLineOf76) {
    const struct {
        std::int64_t file;
        std::int64_t encoded;
    } rows[] = {
        {-5, 0},    {0, 0}, {1, 6}, {2, 6}, {3, 6}, {4, 10}, {56, 78},  // 76 characters, one line
        {57, 78},                                                       // 57 bytes fill it exactly
        {58, 84},                                                       // 4 characters on a second line
        {114, 156},                                                     // two full lines
        {115, 162},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(MailEncodedBytes(row.file), row.encoded);
    }
}

TEST(LargestMailedFileBytes, IsTheLargestFileWhoseMessageFitsAtEachEdge) {
    const struct {
        std::int64_t limit;
        std::int64_t file;
    } rows[] = {
        {-1, 0},
        {0, 0},
        {kMailAllowanceBytes, 0},
        {kMailAllowanceBytes + 5, 0},
        {kMailAllowanceBytes + 6, 3},
        {kMailAllowanceBytes + 77, 54},
        {kMailAllowanceBytes + 78, 57},
        {kMailAllowanceBytes + 83, 57},
        {kMailAllowanceBytes + 84, 60},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.limit);
        EXPECT_EQ(LargestMailedFileBytes(row.limit), row.file);
    }
    // Every limit over the first lines and a few services' sizes: the file
    // fits with the allowance, one byte more does not.
    std::set<std::int64_t> limits = {20000000, 25000000, 26214400, 1000000000};
    for (std::int64_t limit = kMailAllowanceBytes; limit < kMailAllowanceBytes + 2000; ++limit)
        limits.insert(limit);
    for (const std::int64_t limit : limits) {
        SCOPED_TRACE(limit);
        const std::int64_t file = LargestMailedFileBytes(limit);
        if (file > 0) {
            EXPECT_LE(MailEncodedBytes(file) + kMailAllowanceBytes, limit);
        }
        EXPECT_GT(MailEncodedBytes(file + 1) + kMailAllowanceBytes, limit);
    }
    // A 25 MB message limit leaves about 18 MB for the file.
    EXPECT_GT(LargestMailedFileBytes(25000000), 18000000);
    EXPECT_LT(LargestMailedFileBytes(25000000), 18300000);
}

TEST(UploadLimits, EachRowIsDatedSourcedAndReadsAsItsPublishedLimit) {
    EXPECT_GE(std::size(kUploadLimits), 4u);  // the page's phone screen shows four
    std::set<std::string_view> keys;
    for (const MediaPreset& medium : kMediaPresets) keys.insert(medium.key);
    for (const UploadLimit& limit : kUploadLimits) {
        SCOPED_TRACE(std::string(limit.key));
        EXPECT_TRUE(keys.insert(limit.key).second) << "a key twice";
        for (const char c : limit.key)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
        EXPECT_TRUE(limit.source.starts_with("https://"));
        ASSERT_EQ(limit.checked.size(), 10u);
        EXPECT_TRUE(limit.checked[4] == '-' && limit.checked[7] == '-');
        // The bytes are the published limit as the reader reads it, so a row
        // cannot say "25 MB" and count another figure.
        EXPECT_EQ(ParseTargetSize(limit.publishedLimit), static_cast<double>(limit.limitBytes));
        EXPECT_GT(OfferedFileBytes(limit), 0);
        EXPECT_LE(OfferedFileBytes(limit), limit.limitBytes);
    }
}

// The page's picker: every row in order, its member names as the page
// reads them, and a "target" text that the reader takes as the row's size.
TEST(UploadLimitsJson, WritesEachRowWithATargetTheReaderTakesAsItsSize) {
    std::string expected = "[";
    for (const UploadLimit& limit : kUploadLimits) {
        SCOPED_TRACE(std::string(limit.key));
        const std::int64_t offered = OfferedFileBytes(limit);
        if (expected.size() > 1) expected += ',';
        expected += "{\"key\":\"" + std::string(limit.key) + "\",\"label\":\"" + std::string(limit.label) +
                    "\",\"target\":\"" + std::string(limit.key) + "\",\"bytes\":" + std::to_string(offered) +
                    ",\"limit\":\"" + std::string(limit.publishedLimit) + "\",\"source\":\"" +
                    std::string(limit.source) + "\",\"checked\":\"" + std::string(limit.checked) + "\"}";
        EXPECT_EQ(ParseTargetSize(limit.key), static_cast<double>(offered));
    }
    EXPECT_EQ(UploadLimitsJson(quorvel::JsonEscaping::HTML_SAFE), expected + "]");
}

}  // namespace
