// The fit's texts: the notes on the figures, the names as the shell and
// ffmpeg get them, and the two commands.
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/FieldIds.h"

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FigureNotes.h"
#include "fit/FitBlock.h"
#include "fit/FitPlan.h"
#include "fit/FitReport.h"

using namespace quorvel;
using namespace quorvel::fit;

namespace {

// A state in which every text reads whole and every figure makes sense.
struct Fields {
    // The ten default texts are kept in field-index order, and Set and the test's lambdas reach
    // each one through FieldIndex(id). With these defaults FigureNotes gives no note, so each
    // row's expected notes come only from the one or two texts it changes.
    std::string texts[10] = {"1500", "25", "1", "0", "16", "128", "1000", "0", "10", "10485760 Bytes"};
    // Set returns *this so that calls chain inside a row's initializer, as in
    // Fields().Set(IDC_FRAMES, "-1500").Set(IDC_FPS, "-25").
    Fields& Set(int id, std::string text) {
        texts[FieldIndex(id).value()] = std::move(text);
        return *this;
    }
    FieldTextViews Views() const {
        FieldTextViews views;
        // The loop runs to views.size(), so texts must hold at least that many entries. Each view
        // is filled from this object's strings, and the test passes them to FigureNotes while the
        // row still exists.
        for (std::size_t i = 0; i < views.size(); ++i) views[i] = texts[i];
        return views;
    }
};

// Each row expects the exact notes in order, and a whole number keeps only its low 32 bits.
// "4294967297" is 2^32 + 1 and reads as 1, while "-2147483648" fits and draws no note. "1e-320"
// frames per second makes 1500 / 1e-320 overflow, so the length is beyond any figure. "1e400"
// reads as inf, and 1500 / inf gives a length of 0. When a target is given, a negative disk space
// draws no note.
TEST(FigureNotes, NameEachTextNotReadWholeAndEachFigureOfNoUse) {
    const struct {
        const char* name;
        Fields fields;
        bool targetGiven;
        std::vector<std::string> notes;
    } rows[] = {
        {"all_whole", Fields(), false, {}},
        {"trailing_space", Fields().Set(IDC_FPS, " 25 "), false, {}},
        {"comma",
         Fields().Set(IDC_FPS, "29,97"),
         false,
         {"Frames / sec: \"29,97\" reads as 29; the decimal point is \".\""}},
        {"unit", Fields().Set(IDC_DISKSPACE, "1.5 GB"), false, {"Diskspace (MB): \"1.5 GB\" reads as 1.5"}},
        {"decimal_in_whole_number",
         Fields().Set(IDC_MINUTES, "1.5"),
         false,
         {"Clip length (min): \"1.5\" reads as 1; this field takes whole numbers"}},
        {"wraps",
         Fields().Set(IDC_VIDEO_KBIT, "4294967297"),
         false,
         {"Video (kBIT): \"4294967297\" reads as 1; whole numbers wrap at 32 bits"}},
        {"largest_whole_number", Fields().Set(IDC_VIDEO_KBIT, "-2147483648"), false, {}},
        {"negative_rate",
         Fields().Set(IDC_AUDIO_KBIT, "-7"),
         false,
         {"Audio (kBIT): -7 is below 0: the commands write no sound"}},
        {"no_sound",
         Fields().Set(IDC_AUDIO_KBIT, "0"),
         false,
         {"Audio (kBIT): 0: the commands write no sound"}},
        {"no_number",
         Fields().Set(IDC_FRAMES, "abc"),
         false,
         {"Number of frames: \"abc\" reads as 0", "Number of frames: 0 counts as 1 frame"}},
        {"empty",
         Fields().Set(IDC_FPS, ""),
         false,
         {"Frames / sec: empty, reads as 0", "Frames / sec: 0 counts as 1 frame per second"}},
        {"negative_length",
         Fields().Set(IDC_FRAMES, "-1500"),
         false,
         {"Number of frames: -1500 is below 0: the clip has no length"}},
        {"negative_frames_at_negative_fps",
         Fields().Set(IDC_FRAMES, "-1500").Set(IDC_FPS, "-25"),
         false,
         {"Number of frames: -1500 is below 0: the clip has no length",
          "Frames / sec: -25 is below 0: the clip has no length"}},
        {"length_beyond_any_figure",
         Fields().Set(IDC_FPS, "1e-320"),
         false,
         {"Frames / sec: 1e-320 makes the length of 1500 frames beyond any figure: the clip has no length"}},
        {"length_0",
         Fields().Set(IDC_FPS, "1e400"),
         false,
         {"Frames / sec: inf makes the length of 1500 frames 0: the clip has no length"}},
        {"gain",
         Fields().Set(IDC_GAIN, "30"),
         false,
         {"Gain (%): 30 is left out: a two-pass encode meets the average rate it is given "
          "(the gain estimates one-pass variable-rate settings)"}},
        {"no_disk_space",
         Fields().Set(IDC_DISKSPACE, "-5"),
         false,
         {"Diskspace (MB): -5 is no size to fill"}},
        {"disk_space_not_the_target", Fields().Set(IDC_DISKSPACE, "-5"), true, {}},
    };
    for (const auto& row : rows) {
        // SCOPED_TRACE adds the row's name to any failure inside this iteration. EXPECT_EQ then
        // compares the whole vector, so an extra, missing or reordered note fails.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FigureNotes(row.fields.Views(), row.targetGiven), row.notes);
    }
}

// Single quotes leave $, backticks, ; and double quotes inert. An embedded quote closes the quoted
// run, adds \' and reopens it, so it's becomes 'it'\''s'. The empty name still yields '', which
// the shell keeps as one empty word.
TEST(ShellQuote, GivesTheShellOneWordHoldingExactlyTheName) {
    EXPECT_EQ(ShellQuote("in.mkv"), "'in.mkv'");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote("$(rm -rf x); `y` \"z\""), "'$(rm -rf x); `y` \"z\"'");
    EXPECT_EQ(ShellQuote(""), "''");
}

// A relative name that starts with '-' or holds a ':' anywhere gets "./" in front, so ffmpeg reads
// it as a file and not as an option or a protocol. That covers "a b/c:d.mp4". Absolute names stay
// as given even with a '-' or ':' in them. So do "dir/-x.mp4", where the '-' follows a '/', and a
// non-ASCII name.
TEST(FfmpegFileName, MakesEveryRelativeNameALocalFile) {
    const struct {
        const char* name;
        const char* expected;
    } rows[] = {
        {"out.mp4", "out.mp4"},
        {"-out.mp4", "./-out.mp4"},
        {"-", "./-"},
        {"-x", "./-x"},
        {"http:x.mp4", "./http:x.mp4"},
        {"a:b", "./a:b"},
        {"concat:a|b", "./concat:a|b"},
        {"file:x", "./file:x"},
        // ffmpeg takes "subfile," for a protocol wherever a ':' follows, after a '/' too.
        {"subfile,/start/0/end/0//:x.mp4", "./subfile,/start/0/end/0//:x.mp4"},
        {"a b/c:d.mp4", "./a b/c:d.mp4"},
        {"/tmp/-x:y.mp4", "/tmp/-x:y.mp4"},
        {"/subfile,:x", "/subfile,:x"},
        {"dir/-x.mp4", "dir/-x.mp4"},
        {"é.mkv", "é.mkv"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FfmpegFileName(row.name), row.expected);
    }
}

FitFigures FittingFigures(std::int32_t audioKbit) {
    // 1500 frames at 25 per second give a 60 s clip against a 10485760-byte target. The reports
    // below show this as "60.000 s".
    return {1500, 25, audioKbit, 0, 10485760, true};
}

FitResult FittingPlan(std::int32_t audioKbit, const char* profile = "mp4") {
    // FindContainerProfile's result is dereferenced without a check, so profile must be a known
    // name. The final 1.0 is the margin, which the headings show as "margin 1 %".
    return PlanFit(FittingFigures(audioKbit), *FindContainerProfile(profile), 1.0);
}

// {rate} in the expected commands stands for the fitted video rate.
std::string WithRate(std::string text, std::int64_t rate) {
    // Only the first "{rate}" is replaced, and 6 is its length. Each expected pass holds it once.
    const std::size_t at = text.find("{rate}");
    if (at != std::string::npos) text.replace(at, 6, std::to_string(rate));
    return text;
}

// Audio kbit are multiplied by 1024: 128 becomes -b:a 131072 and 120 becomes 122880. The avi
// profile turns 122880 into 128000 for MP3. Without a probe the map is '0:a:0?', quoted because
// '?' is a shell pattern character; a probe that found sound maps 0:a:0 bare. The first pass
// always drops audio (-an) and writes to the null muxer. An audio rate of 0 puts -an in the second
// pass too. The output's muxer comes from the profile, never from the file's extension.
TEST(FfmpegCommands, EachProfilesTwoPassesWithPlainRatesTheNamesQuotedAndItsMuxer) {
    const struct {
        const char* profile;
        std::int32_t audioKbit;
        SourceSound sound;
        const char* input;
        const char* output;
        const char* firstPass;
        const char* secondPass;
    } rows[] = {
        // Without a probe the first audio stream is mapped where there is one.
        {"mp4", 128, SourceSound::UNKNOWN, "in put.mkv", "-it's.mp4",
         "ffmpeg -protocol_whitelist file -i 'in put.mkv' -map 0:v:0 -c:v libx264 -preset medium -b:v {rate} "
         "-fps_mode cfr "
         "-passlogfile './-it'\\''s.mp4' -pass 1 -an -f null /dev/null",
         "ffmpeg -protocol_whitelist file -i 'in put.mkv' -map 0:v:0 -map '0:a:0?' -c:v libx264 -preset "
         "medium -b:v {rate} -fps_mode "
         "cfr "
         "-passlogfile './-it'\\''s.mp4' -pass 2 -c:a aac -b:a 131072 -ar 48000 -f mp4 './-it'\\''s.mp4'"},
        // A probe found sound: it is mapped for certain.
        {"mkv", 128, SourceSound::PRESENT, "in.mkv", "out.mkv",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -c:v libx264 -preset medium -b:v {rate} "
         "-fps_mode cfr "
         "-passlogfile 'out.mkv' -pass 1 -an -f null /dev/null",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -map 0:a:0 -c:v libx264 -preset medium -b:v "
         "{rate} -fps_mode cfr "
         "-passlogfile 'out.mkv' -pass 2 -c:a aac -b:a 131072 -ar 48000 -f matroska 'out.mkv'"},
        // Each pass takes its own speed.
        {"webm", 120, SourceSound::UNKNOWN, "in.mkv", "out.webm",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -c:v libvpx-vp9 -deadline good -row-mt 1 "
         "-b:v {rate} -fps_mode cfr "
         "-passlogfile 'out.webm' -pass 1 -cpu-used 4 -an -f null /dev/null",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -map '0:a:0?' -c:v libvpx-vp9 -deadline "
         "good -row-mt 1 -b:v {rate} "
         "-fps_mode cfr -passlogfile 'out.webm' -pass 2 -cpu-used 2 -c:a libopus -vbr constrained -b:a "
         "122880 "
         "-ar 48000 -f webm 'out.webm'"},
        // MP3 at its standard rate.
        {"avi", 120, SourceSound::UNKNOWN, "in.mkv", "out.avi",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -c:v mpeg4 -vtag xvid -b:v {rate} -fps_mode "
         "cfr "
         "-passlogfile 'out.avi' -pass 1 -an -f null /dev/null",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -map '0:a:0?' -c:v mpeg4 -vtag xvid -b:v "
         "{rate} -fps_mode cfr "
         "-passlogfile 'out.avi' -pass 2 -c:a libmp3lame -b:a 128000 -ar 48000 -f avi 'out.avi'"},
        // No sound; the muxer whatever the extension says.
        {"avi", 0, SourceSound::UNKNOWN, "in.mkv", "out.mp4",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -c:v mpeg4 -vtag xvid -b:v {rate} -fps_mode "
         "cfr "
         "-passlogfile 'out.mp4' -pass 1 -an -f null /dev/null",
         "ffmpeg -protocol_whitelist file -i 'in.mkv' -map 0:v:0 -c:v mpeg4 -vtag xvid -b:v {rate} -fps_mode "
         "cfr "
         "-passlogfile 'out.mp4' -pass 2 -an -f avi 'out.mp4'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.profile) + " " + row.output);
        const FitResult result = FittingPlan(row.audioKbit, row.profile);
        // ASSERT stops this row when the plan does not fit. FfmpegCommands would then give none,
        // and dereferencing commands would be invalid.
        ASSERT_EQ(result.status, FitStatus::FITS);
        const auto commands =
            FfmpegCommands(result, *FindContainerProfile(row.profile), row.input, row.output, {row.sound});
        ASSERT_TRUE(commands);
        // The same fitted rate, result.videoBitsPerSecond, fills both passes. A pass that budgeted
        // differently from the other would fail here.
        EXPECT_EQ((*commands)[0], WithRate(row.firstPass, result.videoBitsPerSecond));
        EXPECT_EQ((*commands)[1], WithRate(row.secondPass, result.videoBitsPerSecond));
    }
}

// The profile's passOptions replace the default "-passlogfile X -pass N" pair, and {passlog}
// becomes the quoted output name. In 'out.mkv'.log the shell joins the quoted part and .log into
// one word. The search for "-pass " (with its space) does not match "-passlogfile". It shows that
// no -pass option is left in the first pass.
TEST(FfmpegCommands, AnEncoderThatSpellsItsPassesOtherwiseIsOneRow) {
    // As libx265 takes them: the pass and the pass log in one option.
    ContainerProfile x265 = *FindContainerProfile("mkv");
    x265.video.encoder = "libx265";
    x265.video.passOptions = {"-x265-params pass=1:stats={passlog}.log",
                              "-x265-params pass=2:stats={passlog}.log"};
    const auto commands = FfmpegCommands(FittingPlan(128, "mkv"), x265, "in.mkv", "out.mkv", {});
    ASSERT_TRUE(commands);
    EXPECT_NE(
        (*commands)[0].find(" -fps_mode cfr -x265-params pass=1:stats='out.mkv'.log -an -f null /dev/null"),
        std::string::npos)
        << (*commands)[0];
    EXPECT_NE((*commands)[1].find(" -fps_mode cfr -x265-params pass=2:stats='out.mkv'.log -c:a aac "),
              std::string::npos)
        << (*commands)[1];
    EXPECT_EQ((*commands)[0].find("-pass "), std::string::npos) << (*commands)[0];
}

// FfmpegPasses returns each pass as separate words, so names get no quotes. Index 4 is the input,
// after ffmpeg, -protocol_whitelist, file and -i. "-my clip's.mkv" gets only "./" because it
// starts with '-'. The third name, the pass log, is absolute and appears unchanged.
// PassCommandLine quotes the same words for display, matching the shell form FfmpegCommands
// prints.
TEST(FfmpegPasses, EachNameIsOneArgumentAsGivenAndThePassLogGoesWhereItIsToldTo) {
    // What an encode runs: no shell, so no quotes; the names only made
    // unmistakable for ffmpeg, and the pass log apart from the output.
    const auto passes =
        FfmpegPasses(FittingPlan(128, "mp4"), *FindContainerProfile("mp4"),
                     {"-my clip's.mkv", "out: final.mp4", "/tmp/private/log"}, PassSettings{});
    ASSERT_TRUE(passes);
    std::vector<std::string> pass2;
    for (const PassWord& word : (*passes)[1]) pass2.push_back(word.text);
    EXPECT_EQ(pass2.front(), "ffmpeg");
    EXPECT_EQ(pass2[4], "./-my clip's.mkv");
    EXPECT_EQ(pass2.back(), "./out: final.mp4");
    EXPECT_NE(std::find(pass2.begin(), pass2.end(), "/tmp/private/log"), pass2.end());
    EXPECT_NE(std::find(pass2.begin(), pass2.end(), "0:a:0?"), pass2.end());
    const std::string printed = PassCommandLine((*passes)[1]);
    EXPECT_NE(printed.find(" -i './-my clip'\\''s.mkv' "), std::string::npos) << printed;
    EXPECT_NE(printed.find(" -map '0:a:0?' "), std::string::npos) << printed;
    EXPECT_NE(printed.find(" -passlogfile '/tmp/private/log' "), std::string::npos) << printed;
}

// For every status other than FITS there are no commands, and the rate line opens with "Does not
// fit: ". A negative frame count at a negative rate is still NO_LENGTH, even though the quotient
// would be positive. With audio 0 and a 23600-byte target, the video left for libx264 is below its
// lowest rate.
TEST(FfmpegCommands, NoneWhereThePlanDoesNotFit) {
    const struct {
        const char* name;
        FitFigures figures;
        FitStatus status;
    } rows[] = {
        {"no_room", {1500, 25, 128, 0, 1000, true}, FitStatus::NO_ROOM},
        {"negative_frames_at_negative_fps", {-150000, -25, 128, 0, 734003200, true}, FitStatus::NO_LENGTH},
        {"length_not_finite", {1500, 1e-320, 128, 0, 734003200, true}, FitStatus::NO_LENGTH},
        {"x264_refuses_its_rate", {1500, 25, 0, 0, 23600, true}, FitStatus::RATE_OUT_OF_RANGE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitResult result = PlanFit(row.figures, *FindContainerProfile("mp4"), 1.0);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(FfmpegCommands(result, *FindContainerProfile("mp4"), "in.mkv", "out.mp4", {}),
                  std::nullopt);
        EXPECT_TRUE(RateLine(result, *FindContainerProfile("mp4")).starts_with("Does not fit: "));
    }
}

// The extension check ignores case, so "OUT.MP4" passes as mp4, and a name with no extension draws
// the note. Whatever the note says, the second pass ends with the profile's muxer and the quoted
// output name.
TEST(FitBlock, NamesTheContainerWrittenWhereTheOutputsNameSaysOtherwise) {
    FieldTexts texts{"1500", "25", "1", "0", "16", "128", "1000", "0", "10", "10485760 Bytes"};
    const struct {
        const char* profile;
        const char* output;
        const char* note;  // empty: none
    } rows[] = {
        {"mp4", "out.mp4", ""},
        {"mp4", "OUT.MP4", ""},
        {"mkv", "out.mp4",
         "The output's name does not end in .mkv: ffmpeg writes it as mkv all the same (-f matroska), the "
         "container the fit budgets"},
        {"mp4", "out",
         "The output's name does not end in .mp4: ffmpeg writes it as mp4 all the same (-f mp4), the "
         "container "
         "the fit budgets"},
        {"webm", "out.mkv",
         "The output's name does not end in .webm: ffmpeg writes it as webm all the same (-f webm), the "
         "container the fit budgets"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.profile) + " " + row.output);
        // The options passed in order are: no target, the profile, a margin of 1.0, names asked
        // for, the input and the output.
        const FitBlock block = MakeFitBlock(
            texts, {std::nullopt, FindContainerProfile(row.profile), 1.0, true, "in.mkv", row.output});
        const std::vector<std::string> expected =
            *row.note ? std::vector<std::string>{row.note} : std::vector<std::string>{};
        EXPECT_EQ(block.notes, expected);
        ASSERT_TRUE(block.commands);
        EXPECT_TRUE((*block.commands)[1].ends_with(
            " -f " + std::string(FindContainerProfile(row.profile)->muxer) + " '" + row.output + "'"));
    }
    // Without names asked for, neither commands nor the note.
    const FitBlock bare =
        MakeFitBlock(texts, {std::nullopt, FindContainerProfile("mkv"), 1.0, false, {}, {}});
    EXPECT_EQ(bare.commands, std::nullopt);
    EXPECT_TRUE(bare.notes.empty());
}

// 120 kbit is 122880 bit/s, which LAME does not write as asked, so avi notes the 128000 it budgets
// instead. The other three profiles pass 122880 through and give an empty note. 125 kbit is 125 *
// 1024 = 128000 bit/s exactly, so avi gives no note for it either.
TEST(AudioRateNote, SpeaksOfTheProfilesOwnRule) {
    EXPECT_EQ(
        AudioRateNote(FittingPlan(120, "avi"), *FindContainerProfile("avi")),
        "Audio (kBIT): 120 kbit/s (122880 bit/s) comes out at 128000 bit/s, the nearest standard MP3 rate, "
        "which the fit budgets and passes");
    for (const char* profile : {"mp4", "mkv", "webm"}) {
        SCOPED_TRACE(profile);
        EXPECT_EQ(AudioRateNote(FittingPlan(120, profile), *FindContainerProfile(profile)), "");
    }
    // A rate LAME writes as asked needs no note.
    EXPECT_EQ(AudioRateNote(PlanFit({1500, 25, 125, 0, 10485760, true}, *FindContainerProfile("avi"), 1.0),
                            *FindContainerProfile("avi")),
              "");
}

TEST(FitReport, TheBudgetLinesAddUp) {
    // Each line's byte count, signed as shown, adds up to the video's share.
    const FitResult result = FittingPlan(128);
    // The first four lines (target, audio, container and margin) each carry a signed byte count,
    // and the fifth is the video's share. Each count is parsed from its first '-' or digit; the
    // labels hold no digits, so the parse starts at the count.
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

// Whether a line holds a figure below 0 (a '-' before a digit, other than
// the sign of a share taken off, right after its label), one not finite or
// one in exponent form.
std::string OddFigure(const std::string& line) {
    // The label ends at ":  ", and start is the first non-space after the colon. A '-' right there
    // is the sign of a share taken off, so it is allowed, as in "Margin:     -104858 bytes".
    const std::size_t label = line.find(":  ");
    const std::size_t start = label == std::string::npos ? 0 : line.find_first_not_of(' ', label + 1);
    const std::size_t sharesSign =
        start != std::string::npos && line[start] == '-' ? start : std::string::npos;
    // Each pair of characters is checked in turn. A '-' before a digit anywhere else counts as
    // below 0, and "--" counts as a double sign. An 'e' or 'E' after a digit and before a digit or
    // sign counts as exponent form. Otherwise, "inf" or "nan" anywhere in the line is returned. An
    // empty string means nothing odd was found.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const bool digitNext = line[i + 1] >= '0' && line[i + 1] <= '9';
        if (line[i] == '-' && digitNext && i != sharesSign) return "below 0";
        if (line[i] == '-' && line[i + 1] == '-') return "a double sign";
        if ((line[i] == 'e' || line[i] == 'E') && i > 0 && line[i - 1] >= '0' && line[i - 1] <= '9' &&
            (digitNext || line[i + 1] == '-' || line[i + 1] == '+'))
            return "exponent form";
    }
    for (const char* word : {"inf", "nan"})
        if (line.find(word) != std::string::npos) return word;
    return {};
}

// Each row's block gives seven lines: five budget lines, the rate and the plan. Every line must
// pass OddFigure, and a row with expected lines compares them one by one, skipping empty entries.
// Audio over 60 s at 131072 bit/s is 983040 bytes; 0.4492 % more makes 987456. Against a
// 10000-byte target, the shares of 987456 + 62230 + 100 exceed it by 1039786. A 10552406-byte plan
// is then 10542406 bytes (105424.06 %) over.
TEST(FitReport, EachLineSaysWhatItIsAndNoFigureIsOdd) {
    FieldTexts base{"1500", "25", "1", "0", "16", "128", "1000", "0", "10", "10485760 Bytes"};
    // The lambda copies base and applies only the listed changes, so each row starts from texts
    // that read whole.
    const auto with = [&base](std::initializer_list<std::pair<int, const char*>> changes) {
        FieldTexts texts = base;
        for (const auto& [id, text] : changes) texts[FieldIndex(id).value()] = text;
        return texts;
    };
    const struct {
        const char* name;
        FieldTexts texts;
        std::optional<double> target;
        std::vector<std::string>
            lines;  // the budget, the rate and the plan; empty: only checked for odd figures
    } rows[] = {
        {"negative_frames",
         with({{IDC_FRAMES, "-1500"}}),
         10485760.0,
         {"Target:     10485760 bytes (as given)", "Audio:      none (the clip has no length)",
          "Container:  none (the clip has no length)", "Margin:     -104858 bytes (1 % of the target)",
          "Video:      none (the clip has no length)",
          "Does not fit: the clip has no length (frames / frames per second)",
          "The dialog's plan in mp4: none (the clip has no length)"}},
        {"negative_disk_space",
         with({{IDC_DISKSPACE, "-5"}, {IDC_BYTES, "-5242880 Bytes"}}),
         std::nullopt,
         {"Target:     none (the dialog's disk space is no size to fill)",
          "Audio:      -987456 bytes (131072 bit/s for 60.000 s, and 0.4492 % the encoder writes above its "
          "rate)",
          "Container:  -62230 bytes (mp4: 2813 audio packets and the video frames)",
          "Margin:     none (1 % of the target, and there is none)", "Video:      none (there is no target)",
          "Does not fit: there is no size to fill; give a target",
          "The dialog's plan in mp4: none (the dialog's byte count comes to less than 0 bytes in it)"}},
        {"disk_space_beyond_the_largest",
         with({{IDC_DISKSPACE, "1e400"}}),
         std::nullopt,
         {"Target:     none (the dialog's disk space is above the largest, 9007199254740992 bytes)",
          "Audio:      -987456 bytes (131072 bit/s for 60.000 s, and 0.4492 % the encoder writes above its "
          "rate)",
          "Container:  -62230 bytes (mp4: 2813 audio packets and the video frames)",
          "Margin:     none (1 % of the target, and there is none)", "Video:      none (there is no target)",
          "Does not fit: there is no size to fill; give a target",
          "The dialog's plan in mp4: 10552406 bytes, and there is no target to hold it to"}},
        {"length_beyond_any_figure", with({{IDC_FPS, "1e-320"}}), 10485760.0, {}},
        {"length_0", with({{IDC_FPS, "1e400"}}), 10485760.0, {}},
        {"no_room",
         base,
         10000.0,
         {"Target:     10000 bytes (as given)",
          "Audio:      -987456 bytes (131072 bit/s for 60.000 s, and 0.4492 % the encoder writes above its "
          "rate)",
          "Container:  -62230 bytes (mp4: 2813 audio packets and the video frames)",
          "Margin:     -100 bytes (1 % of the target)",
          "Video:      0 bytes (the shares above take 1039786 bytes more than the target)",
          "Does not fit: the target lacks 1039794 bytes for audio, container and margin and any video",
          "The dialog's plan in mp4: 10552406 bytes, 10542406 bytes (105424.06 %) over the target"}},
        {"x264_below_its_lowest",
         with({{IDC_AUDIO_KBIT, "0"}}),
         23600.0,
         {"Target:     23600 bytes (as given)", "Audio:      -0 bytes (no sound)",
          "Container:  -19634 bytes (mp4: 0 audio packets and the video frames)",
          "Margin:     -236 bytes (1 % of the target)", "Video:      3730 bytes",
          "Does not fit: libx264 needs 10000 bit/s of video at least at this frame rate; the target leaves "
          "497 "
          "bit/s and lacks 71270 bytes for it",
          ""}},
        {"largest_figures",
         with({{IDC_FRAMES, "2147483647"}, {IDC_FPS, "1e-300"}, {IDC_AUDIO_KBIT, "2147483647"}}),
         9007199254740992.0,
         {}},
        {"smallest_length", with({{IDC_FRAMES, "1"}, {IDC_FPS, "1e300"}}), 9007199254740992.0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // For x264_below_its_lowest: 23600 - 19634 - 236 leaves 3730 bytes of video, which is 3730
        // * 8 / 60 ≈ 497 bit/s. 10000 bit/s over 60 s needs 75000 bytes, so the target lacks
        // 71270.
        const FitBlock block =
            MakeFitBlock(row.texts, {row.target, FindContainerProfile("mp4"), 1.0, false, {}, {}});
        std::vector<std::string> lines(block.budget.begin(), block.budget.end());
        lines.push_back(block.rate);
        lines.push_back(block.plan);
        for (const std::string& line : lines) EXPECT_EQ(OddFigure(line), "") << line;
        // Rows with no expected lines are only checked for odd figures, for example with fps of
        // 1e-320 or 1e400.
        if (row.lines.empty()) continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (row.lines[i].empty()) continue;
            EXPECT_EQ(lines[i], row.lines[i]);
        }
    }
}

// The margin as given, in fixed form however small: the shortest digits
// of a margin below 0.0001 % are shorter in exponent form.
TEST(FitReport, TheMarginIsShownInFixedFormHoweverSmall) {
    // The margin's byte count is rounded up to a whole byte. 2.5 % of 10485760 is 262144, 0.001 %
    // is 104.86 shown as 105, 0.0001 % is 10.49 shown as 11, and 1e-7 % is 0.0105 shown as 1.
    const FieldTexts texts{"1500", "25", "1", "0", "16", "128", "1000", "0", "10", "10485760 Bytes"};
    const struct {
        double margin;
        const char* shown;
        const char* marginLine;
    } rows[] = {
        {2.5, "2.5", "Margin:     -262144 bytes (2.5 % of the target)"},
        {0.001, "0.001", "Margin:     -105 bytes (0.001 % of the target)"},
        {0.0001, "0.0001", "Margin:     -11 bytes (0.0001 % of the target)"},
        {1e-7, "0.0000001", "Margin:     -1 bytes (0.0000001 % of the target)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        const FitBlock block =
            MakeFitBlock(texts, {10485760.0, FindContainerProfile("mp4"), row.margin, false, {}, {}});
        // The heading shows the margin exactly as given, so 1e-7 prints as 0.0000001 and not in
        // exponent form.
        EXPECT_EQ(block.heading, "Fit in mp4 (libx264, aac), margin " + std::string(row.shown) + " %:");
        EXPECT_EQ(block.budget[3], row.marginLine);
    }
    // The smallest margin there is: every digit, and still no exponent.
    const FitBlock smallest = MakeFitBlock(
        texts,
        {10485760.0, FindContainerProfile("mp4"), std::numeric_limits<double>::denorm_min(), false, {}, {}});
    EXPECT_EQ(OddFigure(smallest.heading), "") << smallest.heading;
    EXPECT_EQ(OddFigure(smallest.budget[3]), "") << smallest.budget[3];
    EXPECT_EQ(smallest.heading, "Fit in mp4 (libx264, aac), margin 0." + std::string(323, '0') + "5 %:");
}

}  // namespace

// Whatever the host checked before, a pass is never printed over two lines.
TEST(FfmpegCommands, NoneWhereANameHoldsAControlCharacter) {
    // The plan fits, so whether commands come out depends only on the names. PassNameRefusal names
    // the first control character it finds in hex.
    const FitResult result = PlanFit({1500, 25, 128, 0, 10485760, true}, *FindContainerProfile("mp4"), 1.0);
    ASSERT_EQ(result.status, FitStatus::FITS);
    const struct {
        const char* input;
        const char* output;
        std::optional<std::string> inputRefusal;
    } rows[] = {
        {"in.mkv", "out.mp4", std::nullopt},
        {"in\ntouch x #.mkv", "out.mp4",
         "the input name holds the control character 0x0A; each printed pass must be one line"},
        {"in\t.mkv", "out.mp4",
         "the input name holds the control character 0x09; each printed pass must be one line"},
        {"in.mkv", "out\x7F.mp4", std::nullopt},
        {"in.mkv", "\x1b[2Jout.mp4", std::nullopt},
    };
    // Only the input's refusal is compared by text. The DEL and ESC rows have a clean input but a
    // refused output, so they expect no commands either.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input + std::string(" ") + row.output);
        EXPECT_EQ(PassNameRefusal("input", row.input), row.inputRefusal);
        // Commands exist exactly when neither name is refused. Newline, tab, DEL and ESC all count
        // as control characters.
        const bool clean = !PassNameRefusal("input", row.input) && !PassNameRefusal("output", row.output);
        EXPECT_EQ(FfmpegCommands(result, *FindContainerProfile("mp4"), row.input, row.output, PassSettings{})
                      .has_value(),
                  clean);
    }
    // 0x7F is refused as well, though it lies above the printable range and not below it.
    EXPECT_EQ(PassNameRefusal("output", "out\x7F.mp4"),
              "the output name holds the control character 0x7F; each printed pass must be one line");
}

// A probe that found no sound: the fit budgets none of the dialog's audio,
// the passes write none, and a note says why.
TEST(MakeFitBlock, ASourceWithoutSoundIsBudgetedAndEncodedWithout) {
    FieldTexts texts;
    // Every field reads "0" except the frames, frame rate and audio rate, so the clip is 60 s with
    // 128 kbit of audio and a fixed target of 10485760 bytes.
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = "0";
    texts[FieldIndex(IDC_FRAMES).value()] = "1500";
    texts[FieldIndex(IDC_FPS).value()] = "25";
    texts[FieldIndex(IDC_AUDIO_KBIT).value()] = "128";
    const SourceFacts withoutSound;
    // One source argument separates the two cases. A default SourceFacts is the probe that found
    // no sound, and nullptr means no probe, so the typed audio is budgeted.
    const auto block = [&](const SourceFacts* source) {
        return MakeFitBlock(
            texts, {10485760.0, FindContainerProfile("mp4"), 1.0, true, "in.mkv", "out.mp4", source});
    };
    const FitBlock silent = block(&withoutSound);
    const FitBlock typed = block(nullptr);
    EXPECT_EQ(silent.result.audioBytes, 0);
    EXPECT_EQ(silent.budget[1], "Audio:      -0 bytes (no sound)");
    // With no audio bytes budgeted, the video gets the freed room and so a higher rate than with
    // the typed audio.
    EXPECT_GT(silent.result.videoBitsPerSecond, typed.result.videoBitsPerSecond);
    ASSERT_TRUE(silent.commands);
    EXPECT_NE((*silent.commands)[1].find(" -an -f mp4 "), std::string::npos) << (*silent.commands)[1];
    EXPECT_EQ((*silent.commands)[1].find("0:a"), std::string::npos) << (*silent.commands)[1];
    EXPECT_EQ(silent.notes.back(), "The source has no sound: the fit budgets none and the passes write none");
    // Without a probe the notes may be empty. If any exist, the last one must not be the no-sound
    // note, and the second pass maps '0:a:0?' as usual.
    EXPECT_TRUE(typed.notes.empty() || typed.notes.back() != silent.notes.back());
    ASSERT_TRUE(typed.commands);
    EXPECT_NE((*typed.commands)[1].find(" -map '0:a:0?' "), std::string::npos) << (*typed.commands)[1];
}
