// The fit's arithmetic on hand-worked cases, with a profile of round
// constants of its own, so that the cases do not move when the measured
// container table does.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/FieldIds.h"

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"
#include "fit/TargetSize.h"

using namespace quorvel;
using namespace quorvel::fit;

namespace {

constexpr std::string_view kRoundExtensions[] = {"round"};
// Rates without bounds, so that only the arithmetic decides.
constexpr RateRange kAnyRate{
    .lowestBitsPerSecond = 1, .lowestBitsPerFrame = 0, .highestBitsPerSecond = 0x7FFF'FFFF'FFFF'FFFF};
constexpr ContainerProfile kRoundProfile{
    .key = "round",
    .maker = ProfileMaker::FFMPEG,
    .extensions = kRoundExtensions,
    .label = "test",
    .muxer = "test",
    .video = {.encoder = "test",
              .options = "",
              .passOptions = {"-pass 1", "-pass 2"},
              .passSpeedOptions = {},
              .rates = kAnyRate},
    .audio = {.encoder = "test",
              .options = "",
              .rateRule = AudioRateRule::AS_GIVEN,
              .rates = kAnyRate,
              .samplesPerFrame = 1024,
              .sampleRate = 48000},
    .copyableAudioCodecs = {},
    .overhead = {1000.0, 10.0, 5.0, 100.0, 0.5},
};
// The same with MP3's packets and standard rates.
constexpr ContainerProfile kRoundMp3Profile = [] {
    ContainerProfile profile = kRoundProfile;
    profile.key = "round-mp3";
    profile.audio.rateRule = AudioRateRule::MP3_STANDARD_RATE;
    profile.audio.samplesPerFrame = 1152;
    return profile;
}();

// The ten texts with the figures the fit reads; the rest as the dialog may hold them.
struct Texts {
    std::string frames, fps, audioKbit, disk, bytes;
    FieldTextViews Views() const {
        FieldTextViews views{};
        for (std::size_t i = 0; i < kFields.size(); ++i) views[i] = "0";
        views[FieldIndex(IDC_FRAMES).value()] = frames;
        views[FieldIndex(IDC_FPS).value()] = fps;
        views[FieldIndex(IDC_AUDIO_KBIT).value()] = audioKbit;
        views[FieldIndex(IDC_DISKSPACE).value()] = disk;
        views[FieldIndex(IDC_BYTES).value()] = bytes;
        return views;
    }
};

struct FitRow {
    const char* name;
    Texts texts;
    std::optional<double> target;
    double margin;
    FitStatus status;
    std::int64_t audioBytes, audioPackets, overheadBytes, marginBytes, videoBytes, videoBitsPerSecond,
        missingBytes;
};

// The first row, worked by hand: 1500 frames at 25 fps are 60 s.
//   audio:     128 kbit/s = 131072 bit/s; 131072 * 60 / 8 = 983040 bytes,
//              + 0.5 % = 4915.2, so 987955.2, rounded up 987956
//   packets:   60 s * 48000 / 1024 = 2812.5, rounded up 2813
//   container: 1000 + 10 * 1500 + 5 * 2813 + 100 * 60 = 36065
//   margin:    1 % of 10485760 = 104857.6, rounded up 104858
//   video:     10485760 - 987956 - 36065 - 104858 = 9356881 bytes
//   rate:      9356881 * 8 / 60 = 1247584.13, rounded down 1247584 bit/s
// clang-format off
const FitRow kFitRows[] = {
    {"worked", {"1500", "25", "128", "0", "0"}, 10485760.0, 1.0, FitStatus::FITS,
     987956, 2813, 36065, 104858, 9356881, 1247584, 0},
    {"margin_0", {"1500", "25", "128", "0", "0"}, 10485760.0, 0.0, FitStatus::FITS,
     987956, 2813, 36065, 0, 9461739, 1261565, 0},
    {"margin_50", {"1500", "25", "128", "0", "0"}, 10485760.0, 50.0, FitStatus::FITS,
     987956, 2813, 36065, 5242880, 4218859, 562514, 0},
    // 1000000 - 987956 - 36065 - 10000 = -34021; 1 bit/s over 60 s needs 7.5 more.
    {"no_room", {"1500", "25", "128", "0", "0"}, 1000000.0, 1.0, FitStatus::NO_ROOM,
     987956, 2813, 36065, 10000, -34021, 0, 34029},
    // 0 fps counts as 1, as in the dialog: 25 s; no sound, no packets.
    {"fps_0_no_sound", {"25", "0", "0", "0", "0"}, 1048576.0, 0.0, FitStatus::FITS,
     0, 0, 3750, 0, 1044826, 334344, 0},
    // 0.04 s: 655.36 + 3.2768 bytes of sound in 1.875 packets.
    {"one_frame", {"1", "25", "128", "0", "0"}, 1048576.0, 1.0, FitStatus::FITS,
     659, 2, 1024, 10486, 1036407, 207281400, 0},
    {"target_2_to_40", {"1500", "25", "128", "0", "0"}, 1099511627776.0, 1.0, FitStatus::FITS,
     987956, 2813, 36065, 10995116278, 1088515487477, 145135398330, 0},
    // 30000/1001 fps as --probe writes it: 1001 frames are 33.4000333 s.
    {"ntsc_rate", {"1001", "29.97002997002997", "96", "0", "0"}, 8388608.0, 1.0, FitStatus::FITS,
     412472, 1566, 22181, 83887, 7870068, 1885044, 0},
    // A negative rate is no sound at all.
    {"negative_audio", {"25", "0", "-7", "0", "0"}, 1048576.0, 0.0, FitStatus::FITS,
     0, 0, 3750, 0, 1044826, 334344, 0},
    // Not given, the target is the dialog's disk space: 1 MB.
    {"dialog_target", {"25", "0", "0", "1", "0"}, std::nullopt, 0.0, FitStatus::FITS,
     0, 0, 3750, 0, 1044826, 334344, 0},
    // Without a target or a length, the shares that need it are 0 and so is the video's.
    {"dialog_target_0", {"25", "0", "0", "0", "0"}, std::nullopt, 0.0, FitStatus::NO_TARGET,
     0, 0, 3750, 0, 0, 0, 0},
    {"negative_frames", {"-25", "25", "128", "0", "0"}, 1048576.0, 1.0, FitStatus::NO_LENGTH,
     0, 0, 0, 10486, 0, 0, 0},
    {"negative_fps", {"25", "-25", "128", "0", "0"}, 1048576.0, 1.0, FitStatus::NO_LENGTH,
     0, 0, 0, 10486, 0, 0, 0},
    // Two negative figures make a positive length, of no clip.
    {"negative_frames_at_negative_fps", {"-150000", "-25", "128", "0", "0"}, 734003200.0, 1.0, FitStatus::NO_LENGTH,
     0, 0, 0, 7340032, 0, 0, 0},
    // 1e-320 fps: 25 frames last beyond any double.
    {"length_not_finite", {"25", "1e-320", "128", "0", "0"}, 1048576.0, 1.0, FitStatus::NO_LENGTH,
     0, 0, 0, 10486, 0, 0, 0},
};
// clang-format on

TEST(PlanFit, WorksOutTheBudgetOfEachCase) {
    for (const FitRow& row : kFitRows) {
        SCOPED_TRACE(row.name);
        const FitResult result =
            PlanFit(ReadFitFigures(row.texts.Views(), row.target), kRoundProfile, row.margin);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.audioBytes, row.audioBytes);
        EXPECT_EQ(result.audioPackets, row.audioPackets);
        EXPECT_EQ(result.overheadBytes, row.overheadBytes);
        EXPECT_EQ(result.marginBytes, row.marginBytes);
        EXPECT_EQ(result.videoBytes, row.videoBytes);
        EXPECT_EQ(result.videoBitsPerSecond, row.videoBitsPerSecond);
        EXPECT_EQ(result.missingBytes, row.missingBytes);
        // The shares never add up to more than the target.
        if (result.status == FitStatus::FITS) {
            const std::int64_t shares = result.audioBytes + result.overheadBytes + result.marginBytes;
            EXPECT_LE(static_cast<double>(shares) +
                          static_cast<double>(result.videoBitsPerSecond) * result.seconds / 8,
                      static_cast<double>(result.targetBytes));
        }
    }
}

TEST(PlanInContainer, TheDialogsPlanGainsTheOverheadAndTheAudioExcess) {
    // The worked case, with the dialog's byte count at the target: 36065
    // bytes of container and ceil(4915.2) of audio excess above it.
    const Texts texts{"1500", "25", "128", "0", "10485760 Bytes"};
    const FitFigures figures = ReadFitFigures(texts.Views(), 10485760.0);
    const std::optional<ContainerPlan> plan =
        PlanInContainer(figures, kRoundProfile, PlanFit(figures, kRoundProfile, 1.0));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->bytes, 10485760 + 36065 + 4916);
    EXPECT_EQ(plan->overBytes, 36065 + 4916);
}

TEST(PlanInContainer, NoneWithoutALengthOrBelowNothing) {
    const struct {
        const char* name;
        Texts texts;
    } rows[] = {
        {"negative_frames", {"-1500", "25", "128", "0", "10485760 Bytes"}},
        {"negative_frames_at_negative_fps", {"-1500", "-25", "128", "0", "10485760 Bytes"}},
        {"negative_byte_count", {"1500", "25", "128", "0", "-5242880 Bytes"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitFigures figures = ReadFitFigures(row.texts.Views(), 10485760.0);
        EXPECT_EQ(PlanInContainer(figures, kRoundProfile, PlanFit(figures, kRoundProfile, 1.0)),
                  std::nullopt);
    }
}

// Worked by hand: 1500 frames at 25 fps are 60 s, 120 kbit/s = 122880 bit/s.
//   rate:      122880 / 1000 = 122 (cut), nearest standard 128: 128000 bit/s
//   audio:     128000 * 60 / 8 = 960000 bytes, + 0.5 % = 4800, so 964800
//   packets:   60 s * 48000 / 1152 = 2500
//   container: 1000 + 10 * 1500 + 5 * 2500 + 100 * 60 = 34500
//   margin:    104858 (1 % of 10485760, rounded up)
//   video:     10485760 - 964800 - 34500 - 104858 = 9381602 bytes
//   video rate: 9381602 * 8 / 60 = 1250880.27, rounded down 1250880 bit/s
//   the dialog's plan: its 10485760 bytes at 122880 bit/s, + 34500 container,
//              + 4800 excess + (128000 - 122880) * 60 / 8 = 38400 more sound
TEST(PlanFit, BudgetsTheStandardMp3RateThatLameWrites) {
    const Texts texts{"1500", "25", "120", "0", "10485760 Bytes"};
    const FitResult result = PlanFit(ReadFitFigures(texts.Views(), 10485760.0), kRoundMp3Profile, 1.0);
    ASSERT_EQ(result.status, FitStatus::FITS);
    EXPECT_EQ(result.plannedAudioBitsPerSecond, 122880);
    EXPECT_EQ(result.audioBitsPerSecond, 128000);
    EXPECT_EQ(result.audioBytes, 964800);
    EXPECT_EQ(result.audioPackets, 2500);
    EXPECT_EQ(result.overheadBytes, 34500);
    EXPECT_EQ(result.videoBytes, 9381602);
    EXPECT_EQ(result.videoBitsPerSecond, 1250880);
    EXPECT_EQ(PlanInContainer(ReadFitFigures(texts.Views(), 10485760.0), kRoundMp3Profile, result)->bytes,
              10485760 + 34500 + 4800 + 38400);

    // Every other profile passes the rate as planned.
    const FitResult asGiven = PlanFit(ReadFitFigures(texts.Views(), 10485760.0), kRoundProfile, 1.0);
    EXPECT_EQ(asGiven.audioBitsPerSecond, 122880);
}

TEST(EncoderAudioRate, LameTakesTheNearestStandardRateTheLowerOfATie) {
    // As ffmpeg 5.1's libmp3lame encoded each rate at 48 kHz (the rate in the
    // stream's frame headers): ffmpeg cuts bit/s to kbit/s, LAME rounds.
    const struct {
        std::int64_t asked, written;
    } rows[] = {
        {1024, 32000},    {32767, 32000},   {36000, 32000},   {36999, 32000},  // 36: a tie, the lower
        {44999, 40000},   {45000, 48000},   {65536, 64000},   {72000, 64000},
        {120000, 112000}, {120999, 112000}, {122880, 128000}, {131072, 128000},
        {144000, 128000}, {147456, 160000}, {196608, 192000}, {240000, 224000},
        {288000, 256000}, {320000, 320000}, {400000, 320000}, {std::int64_t{2147483647} * 1024, 320000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.asked);
        EXPECT_EQ(EncoderAudioRate(kRoundMp3Profile, row.asked), row.written);
        EXPECT_EQ(EncoderAudioRate(kRoundProfile, row.asked), row.asked);
    }
    EXPECT_EQ(EncoderAudioRate(kRoundMp3Profile, 0), 0);
    EXPECT_EQ(FindContainerProfile("avi")->audio.rateRule, AudioRateRule::MP3_STANDARD_RATE);
}

TEST(PlanFit, FiguresOutOfEveryRangeStayWithinTheTarget) {
    // 1e-300 fps: a length beyond any double; 1e300 fps: next to none.
    for (const char* frames : {"2147483647", "1", "-2147483648"}) {
        for (const char* fps : {"1e-300", "1e-320", "1e300", "1e400", "-1e400", "25"}) {
            for (const char* disk : {"1e400", "-1e400", "1e-300", "8589934591"}) {
                SCOPED_TRACE(std::string(frames) + " frames at " + fps + " fps, disk " + disk);
                const Texts texts{frames, fps, "2147483647", disk, "9223372036854775807 Bytes"};
                for (const std::optional<double> target :
                     {std::optional<double>(), std::optional<double>(1.0),
                      std::optional<double>(kLargestTargetBytes)}) {
                    const FitResult result =
                        PlanFit(ReadFitFigures(texts.Views(), target), kRoundProfile, 50.0);
                    EXPECT_GE(result.targetBytes, 0);
                    EXPECT_LE(result.targetBytes, static_cast<std::int64_t>(kLargestTargetBytes));
                    EXPECT_EQ(result.hasTarget, result.targetBytes > 0);
                    for (const std::int64_t share :
                         {result.audioBytes, result.audioPackets, result.overheadBytes, result.marginBytes,
                          result.missingBytes}) {
                        EXPECT_GE(share, 0);
                        EXPECT_LE(share, std::int64_t{1} << 60);
                    }
                    if (!result.hasLength) {
                        EXPECT_EQ(result.status, FitStatus::NO_LENGTH);
                        EXPECT_EQ(result.audioBytes + result.overheadBytes + result.videoBytes, 0);
                    }
                    if (result.status != FitStatus::FITS) {
                        EXPECT_EQ(result.videoBitsPerSecond, 0);
                        continue;
                    }
                    // What fits is a clip of some length, and all of it stays within the target.
                    EXPECT_TRUE(result.seconds > 0.0 && std::isfinite(result.seconds));
                    EXPECT_GE(result.videoBitsPerSecond, 1);
                    EXPECT_LE(
                        static_cast<double>(result.audioBytes + result.overheadBytes + result.marginBytes) +
                            static_cast<double>(result.videoBitsPerSecond) * result.seconds / 8,
                        static_cast<double>(result.targetBytes));
                }
            }
        }
    }
}

TEST(PlanFit, RatesOutsideTheEncodersRangeDoNotFit) {
    // Each encoder's range, met inside it and refused just outside, with the
    // real profiles: 1500 frames at 25 fps, no margin.
    const struct {
        const char* name;
        const char* profile;
        std::int32_t audioKbit;
        double targetBytes;
        FitStatus status;
        RateLimit limit;
        std::int64_t limitBitsPerSecond;
    } rows[] = {
        // x264: 400 bits a frame, 10000 bit/s at 25 fps; about 500 bit/s are left, which x264 refuses.
        {"x264_below_10000", "mp4", 0, 23600.0, FitStatus::RATE_OUT_OF_RANGE, RateLimit::VIDEO_BELOW_LOWEST,
         10000},
        {"x264_meets_10000", "mp4", 0, 100000.0, FitStatus::FITS, RateLimit::NONE, 0},
        // VP9: 200 bits a frame; about 300 bit/s are left, of which it writes three times as much.
        {"vp9_below_5000", "webm", 0, 13750.0, FitStatus::RATE_OUT_OF_RANGE, RateLimit::VIDEO_BELOW_LOWEST,
         5000},
        {"opus_above_512000", "webm", 600, 1e9, FitStatus::RATE_OUT_OF_RANGE, RateLimit::AUDIO_ABOVE_HIGHEST,
         512000},
        {"opus_at_500_kbit", "webm", 500, 1e9, FitStatus::FITS, RateLimit::NONE, 0},
        {"opus_below_4000", "webm", 3, 1e9, FitStatus::RATE_OUT_OF_RANGE, RateLimit::AUDIO_BELOW_LOWEST,
         4000},
        {"aac_below_24000", "mkv", 16, 1e9, FitStatus::RATE_OUT_OF_RANGE, RateLimit::AUDIO_BELOW_LOWEST,
         24000},
        {"aac_at_24_kbit", "mkv", 24, 1e9, FitStatus::FITS, RateLimit::NONE, 0},
        // LAME writes a standard rate whatever it is asked, so MP3 never leaves its range.
        {"mp3_clamped", "avi", 1, 1e9, FitStatus::FITS, RateLimit::NONE, 0},
        // mpeg4: 300 bits a frame, 7500 bit/s at 25 fps.
        {"mpeg4_below_7500", "avi", 0, 80000.0, FitStatus::RATE_OUT_OF_RANGE, RateLimit::VIDEO_BELOW_LOWEST,
         7500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitFigures figures{1500, 25, row.audioKbit, 0, row.targetBytes, true};
        const FitResult result = PlanFit(figures, *FindContainerProfile(row.profile), 0.0);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.rateLimit, row.limit);
        EXPECT_EQ(result.limitBitsPerSecond, row.limitBitsPerSecond);
        EXPECT_EQ(result.videoBitsPerSecond > 0, row.status == FitStatus::FITS);
        if (row.limit == RateLimit::VIDEO_BELOW_LOWEST) {
            // What the target lacks brings the video's share to the lowest rate.
            EXPECT_GE(static_cast<double>(result.videoBytes + result.missingBytes) * 8 / result.seconds,
                      static_cast<double>(row.limitBitsPerSecond));
        }
    }
    // The lowest video rate grows with the frame rate.
    const ContainerProfile& mp4 = *FindContainerProfile("mp4");
    EXPECT_EQ(LowestVideoBitsPerSecond(mp4, 1.0), 1000);
    EXPECT_EQ(LowestVideoBitsPerSecond(mp4, 60.0), 24000);
    EXPECT_EQ(LowestVideoBitsPerSecond(mp4, 1e300), std::int64_t{1} << 60);
}

TEST(ContainerProfiles, EachIsFoundByKeyAndByEachExtension) {
    for (const ContainerProfile& profile : ContainerProfilesMadeBy(ProfileMaker::FFMPEG)) {
        SCOPED_TRACE(std::string(profile.key));
        EXPECT_EQ(FindContainerProfile(profile.key), &profile);
        ASSERT_FALSE(profile.extensions.empty());
        for (const std::string_view extension : profile.extensions) {
            EXPECT_EQ(ContainerProfileForFileName("dir.x/out." + std::string(extension)), &profile);
            std::string upper(extension);
            for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            EXPECT_EQ(ContainerProfileForFileName("OUT." + upper), &profile);
        }
        // A range with room in it, each pass told apart, a rate taken at 48 kHz.
        EXPECT_LT(profile.video.rates.lowestBitsPerSecond, profile.video.rates.highestBitsPerSecond);
        EXPECT_LT(profile.audio.rates.lowestBitsPerSecond, profile.audio.rates.highestBitsPerSecond);
        EXPECT_NE(profile.video.passOptions[0], profile.video.passOptions[1]);
        EXPECT_NE(profile.video.passOptions[0].find(kPassLogName), std::string_view::npos);
        EXPECT_EQ(profile.audio.sampleRate, 48000);
        EXPECT_FALSE(profile.copyableAudioCodecs.empty());
        // Option texts are shell words one space apart, none needing quotes:
        // the commands print them as they are, the table's JSON splits them.
        for (const std::string_view options :
             {profile.video.options, profile.audio.options, profile.video.passOptions[0],
              profile.video.passOptions[1], profile.video.passSpeedOptions[0],
              profile.video.passSpeedOptions[1]}) {
            SCOPED_TRACE(std::string(options));
            EXPECT_FALSE(options.starts_with(' ') || options.ends_with(' '));
            EXPECT_EQ(options.find("  "), std::string_view::npos);
            EXPECT_EQ(
                options.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                          " -_.:=,+{}"),
                std::string_view::npos);
        }
    }
    // Not a profile's name as an extension: the keys need not be extensions.
    EXPECT_EQ(FindContainerProfile("mkv")->muxer, "matroska");
    EXPECT_EQ(ContainerProfileForFileName("out.txt"), nullptr);
    EXPECT_EQ(ContainerProfileForFileName("out"), nullptr);
    EXPECT_EQ(ContainerProfileForFileName("dir.mp4/out"), nullptr);
    EXPECT_EQ(FindContainerProfile("MP4"), nullptr);
    // Every key in the table's order, ", " between them, none after the last.
    std::string keys;
    for (const ContainerProfile& profile : ContainerProfilesMadeBy(ProfileMaker::FFMPEG))
        keys += (keys.empty() ? "" : ", ") + std::string(profile.key);
    EXPECT_EQ(ContainerProfileNames(), keys);
    EXPECT_EQ(ContainerProfileNames(), "mp4, mkv, webm, avi");
}

// The browser's rows are the page's alone: found only as the browser's,
// never by an ffmpeg-facing lookup (a key, a file name, the messages' list),
// and without any ffmpeg words.
TEST(ContainerProfiles, TheBrowsersRowsAreApartFromFfmpegs) {
    const auto ffmpeg = ContainerProfilesMadeBy(ProfileMaker::FFMPEG);
    const auto browser = ContainerProfilesMadeBy(ProfileMaker::BROWSER);
    EXPECT_EQ(ffmpeg.size() + browser.size(), kContainerProfiles.size());
    EXPECT_EQ(ffmpeg.data(), kContainerProfiles.data());
    EXPECT_EQ(browser.data(), kContainerProfiles.data() + ffmpeg.size());
    EXPECT_EQ(kDefaultContainerProfile.maker, ProfileMaker::FFMPEG);
    struct Row {
        std::string_view key, muxer, video, audio, firstExtension;
    };
    // The keys the page relies on, in its order: its default first.
    const Row rows[] = {
        {"browser-webm", "webm", "vp9", "opus", "webm"},
        {"browser-mp4", "mp4", "avc", "aac", "mp4"},
        {"browser-mp4-opus", "mp4", "avc", "opus", "mp4"},
        {"browser-av1", "webm", "av1", "opus", "webm"},
    };
    ASSERT_EQ(browser.size(), std::size(rows));
    for (std::size_t i = 0; i < browser.size(); ++i) {
        const ContainerProfile& profile = browser[i];
        SCOPED_TRACE(std::string(profile.key));
        EXPECT_EQ(profile.maker, ProfileMaker::BROWSER);
        EXPECT_EQ(profile.key, rows[i].key);
        EXPECT_EQ(profile.muxer, rows[i].muxer);
        EXPECT_EQ(profile.video.encoder, rows[i].video);
        EXPECT_EQ(profile.audio.encoder, rows[i].audio);
        EXPECT_EQ(profile.extensions.front(), rows[i].firstExtension);
        EXPECT_EQ(FindContainerProfile(profile.key, ProfileMaker::BROWSER), &profile);
        EXPECT_EQ(FindContainerProfile(profile.key), nullptr);
        EXPECT_NE(ContainerProfileForFileName("out." + std::string(profile.extensions.front())), &profile);
        EXPECT_EQ(ContainerProfileNames().find(profile.key), std::string::npos);
        for (const std::string_view words :
             {profile.video.options, profile.audio.options, profile.video.passOptions[0],
              profile.video.passOptions[1], profile.video.passSpeedOptions[0],
              profile.video.passSpeedOptions[1]})
            EXPECT_EQ(words, "");
        EXPECT_EQ(profile.audio.samplesPerFrame, profile.audio.encoder == "aac" ? 1024 : 960);
        EXPECT_EQ(profile.audio.sampleRate, 48000);
        EXPECT_LT(profile.video.rates.lowestBitsPerSecond, profile.video.rates.highestBitsPerSecond);
        EXPECT_LT(profile.audio.rates.lowestBitsPerSecond, profile.audio.rates.highestBitsPerSecond);
        // The container holds the codec its own encoder writes.
        EXPECT_NE(std::find(profile.copyableAudioCodecs.begin(), profile.copyableAudioCodecs.end(),
                            profile.audio.encoder),
                  profile.copyableAudioCodecs.end());
        EXPECT_GT(profile.overhead.fixedBytes, 0.0);
    }
    for (const ContainerProfile& profile : ffmpeg) {
        SCOPED_TRACE(std::string(profile.key));
        EXPECT_EQ(profile.maker, ProfileMaker::FFMPEG);
        EXPECT_EQ(FindContainerProfile(profile.key, ProfileMaker::BROWSER), nullptr);
    }
}

}  // namespace
