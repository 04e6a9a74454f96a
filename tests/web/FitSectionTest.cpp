// The page's fit section for each maker's rows: an ffmpeg row as quorvel-cli
// plans it, with its commands; a browser row as the page will encode it,
// without commands and with the source's sound copied where its container
// holds it.
#include <string>
#include <string_view>
#include <vector>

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

// Five minutes of a phone's 720p clip at 30 fps, 120 kbit/s in the dialog.
class PhoneClipDialog : public quorvel::CMemoryFieldSet {
public:
    PhoneClipDialog() {
        const quorvel::FieldTexts texts = {"9000", "30",  "1", "0",    "16",
                                           "120",  "910", "0", "7.60", "0 Bytes"};
        for (std::size_t i = 0; i < texts.size(); ++i) WriteFieldText(quorvel::kFields[i].id, texts[i]);
    }
};

quorvel::fit::SourceFacts PhoneClip() {
    quorvel::fit::SourceFacts source;
    source.width = 1280;
    source.height = 720;
    source.displayAspect = 16.0 / 9.0;
    source.audio.push_back({.index = 1,
                            .codec = "aac",
                            .sampleRate = 48000,
                            .channels = 2,
                            .bitRate = 128000,
                            .packetBytes = 4800000,
                            .packets = 14063,
                            .seconds = 300.0});
    return source;
}

// The maker's sound: left to itself the copy, unless it takes most of the
// target or cannot be made, else a rate that leaves the picture its share;
// or as chosen. A plan still
// starved says so, with the height and the rate that feed it.
TEST(FitSectionJson, TheMakersSoundIsItsOwnChoiceAndAStarvedPlanSaysSo) {
    PhoneClipDialog dialog;
    const quorvel::fit::SourceFacts source = PhoneClip();
    const struct {
        const char* name;
        const char* container;
        const char* target;
        const char* audio;
        std::vector<std::string> parts;
    } rows[] = {
        {"AAC cannot go into WebM: 48 kbit/s leaves the picture its quarter",
         "browser-webm",
         "8 MB",
         "",
         {R"("audio_bps":48000,)",
          R"("audio_choice":{"copy":false,"rates":[24000,32000,48000,64000,96000,128000],)"
          R"("chosen":"48000"})",
          R"("starved":{"why":"The target is too small for this clip: at this size the picture gets )",
          R"(Try 240 lines.")", R"("suggested_height":240,"suggested_audio_bps":null})"}},
        {"the dialog's 120 kbit/s, asked: most of the target",
         "browser-webm",
         "8 MB",
         "122880",
         {R"("audio_bps":122880,)", R"("chosen":"122880"})", R"(the sound takes 58 % of it)",
          R"("suggested_height":240,"suggested_audio_bps":48000})"}},
        {"no sound", "browser-webm", "8 MB", "none", {R"("audio_mode":"none")", R"("chosen":"none"})"}},
        {"MP4 holds AAC: the copy is a sixteenth of 80 MB",
         "browser-mp4",
         "80 MB",
         "",
         {R"("audio_mode":"copy")", R"("audio_choice":{"copy":true,)", R"("chosen":"copy"})",
          R"("starved":"")"}},
        {"a copy of most of 8 MB gives way to a rate",
         "browser-mp4",
         "8 MB",
         "",
         {R"("audio_mode":"encode")", R"("audio_bps":48000,)"}},
        {"ffmpeg's rows keep the dialog's rate and have no choice",
         "webm",
         "8 MB",
         "none",
         {R"("audio_bps":122880,)", R"("audio_choice":null)", R"(the sound takes 58 % of it)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string json =
            FitSectionJson(dialog, {row.target, row.container, "1", "", "", &source, "", row.audio});
        for (const std::string& part : row.parts) EXPECT_TRUE(Has(json, part)) << part << "\n" << json;
    }
    EXPECT_EQ(FitSectionJson(dialog, {"8 MB", "browser-webm", "1", "", "", &source, "", "copy"}),
              R"({"ok":false,"errors":["Sound: \"copy\" is none of copy (where the container holds the )"
              R"(source's sound), none or a rate in bit/s"],"target_note":""})");
}

}  // namespace
