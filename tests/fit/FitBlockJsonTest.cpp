// The fit block's one JSON form, which quorvel-cli prints as its "fit"
// member and the page's script reads: its keys in their order, what stands
// for a figure JSON cannot hold and for commands not given, and each host's
// escaping of the same block.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/Fields.h"
#include "core/JsonText.h"

#include "fit/ContainerProfile.h"
#include "fit/FitBlock.h"
#include "fit/FitBlockJson.h"

using namespace quorvel;
using namespace quorvel::fit;

namespace {

// A clip of 1500 frames at 25 per second, 128 kbit/s of sound, 10 MB given.
FieldTexts Clip() {
    return {"1500", "25", "1", "0", "16", "128", "910", "0", "7.60", "7971840 Bytes"};
}

FitBlock Block(const FieldTexts& texts, bool commands, std::string_view input = "in.mkv",
               std::string_view output = "out.mp4") {
    return MakeFitBlock(texts, {10000000.0, FindContainerProfile("mp4"), 1.0, commands, input, output});
}

// The object's own keys, in order: the names before each ':' outside strings
// and lists.
std::vector<std::string> TopLevelKeys(const std::string& json) {
    std::vector<std::string> keys;
    int depth = 0;
    bool inString = false;
    std::string current;
    bool atKey = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
                continue;
            }
            if (c == '"')
                inString = false;
            else if (atKey)
                current += c;
            continue;
        }
        if (c == '"') {
            inString = true;
            atKey = depth == 1 && (json[i - 1] == '{' || json[i - 1] == ',');
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ':' && atKey) {
            keys.push_back(current);
            atKey = false;
        }
    }
    return keys;
}

TEST(FitBlockJson, WritesEveryKeyInItsOrder) {
    const std::string json = FitBlockJson(Block(Clip(), true), JsonEscaping::UTF8_CHECKED);
    const std::vector<std::string> expected = {
        "container",       "status",        "target_bytes", "target_given",   "seconds",
        "audio_bps",       "audio_packets", "audio_bytes",  "overhead_bytes", "margin",
        "margin_bytes",    "video_bytes",   "video_bps",    "missing_bytes",  "plan_bytes",
        "plan_over_bytes", "budget",        "rate",         "plan",           "part",
        "notes",           "ffmpeg",        "source",       "height",         "bits_per_pixel",
        "height_measured", "audio_mode"};
    EXPECT_EQ(TopLevelKeys(json), expected) << json;
    EXPECT_TRUE(
        json.starts_with(R"({"container":"mp4","status":"fits","target_bytes":10000000,"target_given":true,)"
                         R"("seconds":60,)"))
        << json;
    // Typed figures: nothing is known of the source or its picture.
    EXPECT_TRUE(json.ends_with(
        "'out.mp4'\"],\"source\":null,\"height\":null,\"bits_per_pixel\":null,\"height_measured\":null,"
        "\"audio_mode\":\"encode\"}"))
        << json;
}

TEST(FitBlockJson, AFigureJsonCannotHoldIsNullAndNoCommandsAnEmptyList) {
    FieldTexts texts = Clip();
    texts[*FieldIndex(IDC_FPS)] = "1e-320";  // a clip of endless seconds
    const FitBlock endless = Block(texts, true);
    ASSERT_NE(endless.result.status, FitStatus::FITS);
    const std::string json = FitBlockJson(endless, JsonEscaping::UTF8_CHECKED);
    EXPECT_NE(json.find(R"(,"seconds":null,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"(,"ffmpeg":[],)"), std::string::npos) << json;

    EXPECT_NE(FitBlockJson(Block(Clip(), false), JsonEscaping::UTF8_CHECKED).find(R"(,"ffmpeg":[],)"),
              std::string::npos);
    const std::string fits = FitBlockJson(Block(Clip(), true), JsonEscaping::UTF8_CHECKED);
    EXPECT_NE(fits.find(R"(,"ffmpeg":["ffmpeg -protocol_whitelist file -i 'in.mkv' )"), std::string::npos)
        << fits;
}

// The same block for quorvel-cli and for the page: they differ only where
// the names hold what each escapes otherwise.
TEST(FitBlockJson, EachHostsEscapingOfTheSameBlock) {
    const FitBlock block = Block(Clip(), true, "<\xC3\xA9>.mkv", "\xE9&.mp4");
    const std::string cli = FitBlockJson(block, JsonEscaping::UTF8_CHECKED);
    const std::string page = FitBlockJson(block, JsonEscaping::HTML_SAFE);
    EXPECT_NE(cli.find("-i '<\xC3\xA9>.mkv'"), std::string::npos) << cli;
    EXPECT_NE(cli.find("'\\u00e9&.mp4'"), std::string::npos) << cli;
    EXPECT_NE(page.find("-i '\\u003c\xC3\xA9\\u003e.mkv'"), std::string::npos) << page;
    EXPECT_NE(page.find("'\xE9\\u0026.mp4'"), std::string::npos) << page;
    EXPECT_EQ(TopLevelKeys(cli), TopLevelKeys(page));
    EXPECT_EQ(cli.substr(0, cli.find(R"(,"ffmpeg":)")), page.substr(0, page.find(R"(,"ffmpeg":)")));
}

}  // namespace
