// The fit's texts: the notes on the figures, the names as the shell and
// ffmpeg get them, and the two commands.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FieldIds.h"

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FigureNotes.h"
#include "fit/FitPlan.h"
#include "fit/FitReport.h"

using namespace quorvel;
using namespace quorvel::fit;

namespace {

// A state in which every text reads whole and every figure makes sense.
struct Fields {
    std::string texts[10] = {"1500", "25", "1", "0", "16", "128", "1000", "0", "10", "10485760 Bytes"};
    Fields& Set(int id, std::string text) {
        texts[FieldIndex(id).value()] = std::move(text);
        return *this;
    }
    FieldTextViews Views() const {
        FieldTextViews views;
        for (std::size_t i = 0; i < views.size(); ++i) views[i] = texts[i];
        return views;
    }
};

TEST(FigureNotes, NameEachTextNotReadWholeAndEachFigureOfNoUse) {
    const struct {
        const char* name;
        Fields fields;
        bool targetGiven;
        std::vector<std::string> notes;
    } rows[] = {
        {"all_whole", Fields(), false, {}},
        {"trailing_space", Fields().Set(IDC_FPS, " 25 "), false, {}},
        {"comma", Fields().Set(IDC_FPS, "29,97"), false,
         {"Frames / sec: \"29,97\" reads as 29; the decimal point is \".\""}},
        {"unit", Fields().Set(IDC_DISKSPACE, "1.5 GB"), false, {"Diskspace (MB): \"1.5 GB\" reads as 1.5"}},
        {"decimal_in_whole_number", Fields().Set(IDC_MINUTES, "1.5"), false,
         {"Clip length (min): \"1.5\" reads as 1; this field takes whole numbers"}},
        {"wraps", Fields().Set(IDC_VIDEO_KBIT, "4294967297"), false,
         {"Video (kBIT): \"4294967297\" reads as 1; whole numbers wrap at 32 bits"}},
        {"largest_whole_number", Fields().Set(IDC_VIDEO_KBIT, "-2147483648"), false, {}},
        {"negative_rate", Fields().Set(IDC_AUDIO_KBIT, "-7"), false,
         {"Audio (kBIT): -7 is below 0: the commands write no sound"}},
        {"no_sound", Fields().Set(IDC_AUDIO_KBIT, "0"), false, {"Audio (kBIT): 0: the commands write no sound"}},
        {"no_number", Fields().Set(IDC_FRAMES, "abc"), false,
         {"Number of frames: \"abc\" reads as 0", "Number of frames: 0 counts as 1 frame"}},
        {"empty", Fields().Set(IDC_FPS, ""), false,
         {"Frames / sec: empty, reads as 0", "Frames / sec: 0 counts as 1 frame per second"}},
        {"negative_length", Fields().Set(IDC_FRAMES, "-1500"), false,
         {"Number of frames: -1500 is below 0: the clip has no length"}},
        {"gain", Fields().Set(IDC_GAIN, "30"), false,
         {"Gain (%): 30 is left out: a two-pass encode meets the average rate it is given (the gain estimates "
          "one-pass variable-rate settings)"}},
        {"no_disk_space", Fields().Set(IDC_DISKSPACE, "-5"), false, {"Diskspace (MB): -5 is no size to fill"}},
        {"disk_space_not_the_target", Fields().Set(IDC_DISKSPACE, "-5"), true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FigureNotes(row.fields.Views(), row.targetGiven), row.notes);
    }
}

TEST(ShellQuote, GivesTheShellOneWordHoldingExactlyTheName) {
    EXPECT_EQ(ShellQuote("in.mkv"), "'in.mkv'");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote("$(rm -rf x); `y` \"z\""), "'$(rm -rf x); `y` \"z\"'");
    EXPECT_EQ(ShellQuote(""), "''");
}

TEST(FfmpegFileName, KeepsNamesFromBeingTakenForOptionsOrProtocols) {
    const struct {
        const char* name;
        const char* expected;
    } rows[] = {
        {"out.mp4", "out.mp4"}, {"-out.mp4", "./-out.mp4"}, {"-", "./-"}, {"http:x.mp4", "./http:x.mp4"},
        {"a b/c:d.mp4", "a b/c:d.mp4"}, {"/tmp/-x:y.mp4", "/tmp/-x:y.mp4"}, {"dir/-x.mp4", "dir/-x.mp4"},
        {"é.mkv", "é.mkv"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FfmpegFileName(row.name), row.expected);
    }
}

FitResult FittingPlan(std::int32_t audioKbit) {
    FitFigures figures{};
    figures.frames = 1500;
    figures.framesPerSecond = 25;
    figures.audioKbit = audioKbit;
    figures.targetBytes = 10485760;
    figures.targetGiven = true;
    return PlanFit(figures, *FindContainerProfile("mp4"), 1.0);
}

TEST(FfmpegCommands, TwoPassesWithPlainRatesAndTheNamesQuoted) {
    const FitResult result = FittingPlan(128);
    const std::string rate = std::to_string(result.videoBitsPerSecond);
    const auto commands = FfmpegCommands(result, *FindContainerProfile("mp4"), "in put.mkv", "-it's.mp4");
    EXPECT_EQ(commands[0], "ffmpeg -i 'in put.mkv' -map 0:v:0 -c:v libx264 -preset medium -b:v " + rate +
                               " -fps_mode cfr -passlogfile './-it'\\''s.mp4' -pass 1 -an -f null /dev/null");
    EXPECT_EQ(commands[1], "ffmpeg -i 'in put.mkv' -map 0:v:0 -map 0:a:0 -c:v libx264 -preset medium -b:v " + rate +
                               " -fps_mode cfr -passlogfile './-it'\\''s.mp4' -pass 2 -c:a aac -b:a 131072 -ar 48000 "
                               "'./-it'\\''s.mp4'");

    const auto silent = FfmpegCommands(FittingPlan(0), *FindContainerProfile("avi"), "in.mkv", "out.avi");
    EXPECT_TRUE(silent[1].ends_with(" -pass 2 -an 'out.avi'")) << silent[1];
    EXPECT_NE(silent[1].find("-c:v mpeg4 -vtag xvid"), std::string::npos) << silent[1];
}

TEST(FfmpegCommands, EachPassTakesItsOwnOptionsAndMp3ItsStandardRate) {
    FitFigures figures{1500, 25, 120, 0, 10485760, true};
    const FitResult webm = PlanFit(figures, *FindContainerProfile("webm"), 1.0);
    const auto vp9 = FfmpegCommands(webm, *FindContainerProfile("webm"), "in.mkv", "out.webm");
    EXPECT_NE(vp9[0].find(" -pass 1 -cpu-used 4 -an -f null /dev/null"), std::string::npos) << vp9[0];
    EXPECT_NE(vp9[1].find(" -pass 2 -cpu-used 2 -c:a libopus -vbr constrained -b:a 122880 "), std::string::npos)
        << vp9[1];
    EXPECT_EQ(AudioRateNote(webm, *FindContainerProfile("webm")), "");

    const FitResult avi = PlanFit(figures, *FindContainerProfile("avi"), 1.0);
    const auto mp3 = FfmpegCommands(avi, *FindContainerProfile("avi"), "in.mkv", "out.avi");
    EXPECT_NE(mp3[1].find(" -pass 2 -c:a libmp3lame -b:a 128000 -ar 48000 'out.avi'"), std::string::npos) << mp3[1];
    EXPECT_EQ(AudioRateNote(avi, *FindContainerProfile("avi")),
              "Audio (kBIT): 120 kbit/s (122880 bit/s) comes out at 128000 bit/s, the nearest standard MP3 rate, "
              "which the fit budgets and passes");
}

TEST(FfmpegCommands, NoneWhereThePlanDoesNotFit) {
    FitFigures figures{1500, 25, 128, 0, 1000, true};
    const FitResult result = PlanFit(figures, *FindContainerProfile("mp4"), 1.0);
    ASSERT_EQ(result.status, FitStatus::NO_ROOM);
    const auto commands = FfmpegCommands(result, *FindContainerProfile("mp4"), "in.mkv", "out.mp4");
    EXPECT_TRUE(commands[0].empty());
    EXPECT_TRUE(commands[1].empty());
    EXPECT_EQ(RateLine(result).rfind("Does not fit: the target lacks ", 0), 0u) << RateLine(result);
}

TEST(FitReport, TheBudgetLinesAddUp) {
    // Each line's byte count, signed as shown, adds up to the video's share.
    const FitResult result = FittingPlan(128);
    const auto lines = BudgetLines(result, *FindContainerProfile("mp4"), true);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = lines[i].find_first_of("-0123456789");
        ASSERT_NE(at, std::string::npos) << lines[i];
        sum += std::stoll(lines[i].substr(at));
    }
    EXPECT_EQ(lines[4], "Video:      " + std::to_string(sum) + " bytes");
    EXPECT_EQ(lines[0], "Target:     10485760 bytes (as given)");
}

}  // namespace
