// The page's fit section for each maker's rows: an ffmpeg row as quorvel-cli
// plans it, with its commands; a browser row as the page will encode it,
// without commands and with the source's sound copied where its container
// holds it.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/MemoryFieldSet.h"

#include "fit/SourceFacts.h"

#include "web/module/FitSection.h"

namespace {

using quorvel::web::FitSectionJson;

bool Has(const std::string& json, std::string_view part) {
    return json.find(part) != std::string::npos;
}

// A minute at 25 fps, 128 kbit/s of sound, in the dialog's fields.
class Dialog : public quorvel::CMemoryFieldSet {
public:
    Dialog() {
        const quorvel::FieldTexts texts = {"1500", "25",  "1", "0",    "16",
                                           "128",  "910", "0", "7.60", "7971840 Bytes"};
        for (std::size_t i = 0; i < texts.size(); ++i) WriteFieldText(quorvel::kFields[i].id, texts[i]);
    }
};

TEST(FitSectionJson, ABrowsersRowPlansThePagesOwnEncodeWithoutCommands) {
    Dialog dialog;
    quorvel::fit::SourceFacts source;
    source.audio.push_back({.index = 1,
                            .codec = "opus",
                            .sampleRate = 48000,
                            .channels = 2,
                            .bitRate = 96000,
                            .packetBytes = 720000,
                            .packets = 3000});
    const struct {
        const char* container;
        const char* audioMode;
        bool commands;
    } rows[] = {
        {"browser-webm", R"("audio_mode":"copy")", false},
        {"browser-mp4-opus", R"("audio_mode":"copy")", false},
        {"browser-mp4", R"("audio_mode":"copy")", false},  // MP4 holds Opus as it is
        // ffmpeg's rows keep quorvel-cli's default: the sound encoded.
        {"webm", R"("audio_mode":"encode")", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.container);
        const std::string json =
            FitSectionJson(dialog, {"10 MiB", row.container, "1", "in.webm", "out.webm", &source});
        EXPECT_TRUE(
            json.starts_with(R"({"ok":true,"fit":{"container":")" + std::string(row.container) + "\""))
            << json;
        EXPECT_TRUE(Has(json, row.audioMode)) << json;
        EXPECT_EQ(Has(json, R"("ffmpeg":[])"), !row.commands) << json;
        EXPECT_EQ(Has(json, R"("commands_note":"No commands: the browser makes this file itself.")"),
                  !row.commands)
            << json;
        // The browser encodes in one pass; ffmpeg's commands in two.
        EXPECT_TRUE(Has(json, row.commands ? " kbit/s), for a two-pass encode\""
                                           : " kbit/s), for this browser's constant-rate encode\""))
            << json;
    }
    // AAC into WebM cannot be copied: the browser's encoder writes Opus.
    source.audio.front().codec = "aac";
    EXPECT_TRUE(Has(FitSectionJson(dialog, {"10 MiB", "browser-webm", "1", "", "", &source}),
                    R"("audio_mode":"encode")"));
}

TEST(FitSectionJson, AKeyOfNeitherMakerIsRefusedWithFfmpegsProfiles) {
    Dialog dialog;
    const std::string json = FitSectionJson(dialog, {"10 MiB", "browser-mkv", "1", "", ""});
    EXPECT_EQ(
        json,
        R"({"ok":false,"errors":["Container: unknown profile \"browser-mkv\"; one of mp4, mkv, webm, avi"],)"
        R"("target_note":""})");
}

// The page measures no height: "auto" is refused as an odd count is, in the
// words quorvel-cli's --height uses, bar the word it takes.
TEST(FitSectionJson, AHeightItCannotTakeIsRefusedAsTheCommandLineRefusesIt) {
    Dialog dialog;
    for (const char* height : {"auto", "361", "4322"}) {
        SCOPED_TRACE(height);
        EXPECT_EQ(FitSectionJson(dialog, {"10 MiB", "webm", "1", "", "", nullptr, height}),
                  R"({"ok":false,"errors":["Height: \")" + std::string(height) +
                      R"(\" is not an even number of lines from 16 to 4320"],"target_note":""})");
    }
}

// How the target's text was read, beside the plan or beside the refusals of
// the other settings; nothing where the text says it all or is refused.
TEST(FitSectionJson, EndsWithHowTheTargetWasRead) {
    Dialog dialog;
    const struct {
        const char* target;
        const char* margin;
        bool ok;
        std::string note;
    } rows[] = {
        {"8", "1", true,
         R"(8 read as 8 MB as the calculator counts them: 8,388,608 bytes; \"8 MB\" is 8,000,000)"},
        {"Discord", "1", true, "Discord (10 MiB limit): 10,485,760 bytes"},
        {"1,5 MB", "60", false, "1,5 MB read as 1.5 MB: 1,500,000 bytes"},
        {"8 MB", "1", true, ""},
        {"", "1", true, ""},
        {"1,500 MB", "1", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        const std::string json = FitSectionJson(dialog, {row.target, "mp4", row.margin, "in.mkv", "out.mp4"});
        EXPECT_TRUE(json.starts_with(row.ok ? R"({"ok":true,)" : R"({"ok":false,)")) << json;
        EXPECT_TRUE(json.ends_with(R"(,"target_note":")" + row.note + "\"}")) << json;
    }
    // The comma's refusal stays with the others.
    EXPECT_TRUE(Has(FitSectionJson(dialog, {"1,500 MB", "mp4", "1", "in.mkv", "out.mp4"}),
                    R"(Target: \"1,500 MB\" has a comma that may be a decimal mark)"));
}

}  // namespace
