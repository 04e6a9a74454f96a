// The container profiles: one row each, the only place a profile is written.
// A row says who makes its file (ffmpeg, through the printed commands and
// --encode, or the page's browser, through its media library), which
// encoders it uses and how, what the muxer is named, which rates the
// encoders take and meet, and its overhead model, whose constants come from
// the measured table fit/ContainerOverheads.def.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::fit {

// overhead = fixed + perVideoFrame * frames + perAudioPacket * packets
//          + perSecond * seconds; the audio stream is its nominal size
// times (1 + audioExcessPercent / 100).
struct ContainerOverhead {
    double fixedBytes;
    double bytesPerVideoFrame;
    double bytesPerAudioPacket;
    double bytesPerSecond;
    double audioExcessPercent;
};

// How the audio encoder takes the rate it is given.
enum class AudioRateRule {
    AS_GIVEN,
    // LAME encodes MPEG-1 Layer III at one of its standard rates: ffmpeg hands
    // it bit/s / 1000 (cut), and LAME takes the nearest standard rate, the
    // lower one of a tie, 32 to 320 kbit/s (measured with ffmpeg 5.1).
    MP3_STANDARD_RATE,
};

// The rates an encoder takes and can meet, in bit/s. A frame costs some
// bits however simple it is, so a video's lowest rate also grows with the
// frame rate: the larger of lowestBitsPerSecond and lowestBitsPerFrame * fps.
struct RateRange {
    std::int64_t lowestBitsPerSecond;
    double lowestBitsPerFrame;
    std::int64_t highestBitsPerSecond;
};

// Stands for the shell word of the pass log's name in a row's pass options.
inline constexpr std::string_view kPassLogName = "{passlog}";

// A video encoder as the commands run it: both passes the same but for what
// tells it the pass and its speed.
struct VideoEncoderSettings {
    std::string_view encoder;                          // ffmpeg's -c:v; BROWSER: the library's codec name
    std::string_view options;                          // ffmpeg words, none needing quotes; both passes
    std::array<std::string_view, 2> passOptions;       // how the encoder is told pass 1 and pass 2
    std::array<std::string_view, 2> passSpeedOptions;  // pass 1 only gathers statistics
    RateRange rates;
};

struct AudioEncoderSettings {
    std::string_view encoder;  // ffmpeg's -c:a; BROWSER: the library's codec name
    std::string_view options;
    AudioRateRule rateRule;
    RateRange rates;      // of the rate the encoder writes
    int samplesPerFrame;  // of the codec
    int sampleRate;       // every command resamples to it
};

// Who writes a profile's file. Only FFMPEG rows have commands; BROWSER rows
// are what the page encodes itself, and the ffmpeg-facing code never sees them.
enum class ProfileMaker { FFMPEG, BROWSER };

struct ContainerProfile {
    std::string_view key;  // the --container word (the page's key for BROWSER rows); the .def's key
    ProfileMaker maker;
    std::span<const std::string_view> extensions;  // lower case, the first the usual
    std::string_view label;                        // for people: "libx264, aac"
    std::string_view muxer;                        // ffmpeg's -f; BROWSER: the library's output format
    VideoEncoderSettings video;
    AudioEncoderSettings audio;
    std::span<const std::string_view> copyableAudioCodecs;  // ffprobe's codec_name, held as they are
    ContainerOverhead overhead;                             // filled in from the .def by key
};

inline constexpr std::array<std::int64_t, 14> kMp3StandardKbit{32,  40,  48,  56,  64,  80,  96,
                                                               112, 128, 160, 192, 224, 256, 320};

// The rate the profile's audio encoder really writes for a rate asked for;
// the commands pass it, so that what is asked is what is budgeted.
constexpr std::int64_t EncoderAudioRate(const ContainerProfile& profile, std::int64_t bitsPerSecond) {
    if (profile.audio.rateRule == AudioRateRule::AS_GIVEN || bitsPerSecond <= 0) return bitsPerSecond;
    const std::int64_t kbit = bitsPerSecond / 1000;
    std::int64_t nearest = kMp3StandardKbit.front();
    for (const std::int64_t standard : kMp3StandardKbit) {
        const std::int64_t distance = standard > kbit ? standard - kbit : kbit - standard;
        const std::int64_t best = nearest > kbit ? nearest - kbit : kbit - nearest;
        if (distance < best) nearest = standard;
    }
    return nearest * 1000;
}

namespace detail {

constexpr std::optional<ContainerOverhead> MeasuredOverhead(std::string_view key) {
#define CONTAINER_OVERHEAD(profile, fixed, perFrame, perPacket, perSecond, excess) \
    if (key == #profile) return ContainerOverhead{fixed, perFrame, perPacket, perSecond, excess};
#include "fit/ContainerOverheads.def"
#undef CONTAINER_OVERHEAD
    return std::nullopt;
}

constexpr int MeasuredRowCount() {
    int rows = 0;
#define CONTAINER_OVERHEAD(...) ++rows;
#include "fit/ContainerOverheads.def"
#undef CONTAINER_OVERHEAD
    return rows;
}

// The row with its measured overhead; a key the .def lacks does not compile.
constexpr ContainerProfile Measured(ContainerProfile profile) {
    profile.overhead = MeasuredOverhead(profile.key).value();
    return profile;
}

inline constexpr std::string_view kMp4Extensions[] = {"mp4"};
inline constexpr std::string_view kMkvExtensions[] = {"mkv"};
inline constexpr std::string_view kWebmExtensions[] = {"webm"};
inline constexpr std::string_view kAviExtensions[] = {"avi"};

// The source codecs each container holds by a mapping of its own (ffmpeg
// 5.1 copied each into it with -c copy, a 1 s sine from each encoder). ffmpeg
// writes a few more, under tags of its own that players take poorly: vorbis
// into MP4; AAC, FLAC and Vorbis into AVI.
inline constexpr std::string_view kMp4AudioCodecs[] = {"aac", "mp3", "ac3", "opus"};
inline constexpr std::string_view kMkvAudioCodecs[] = {"aac", "opus", "mp3", "ac3", "vorbis", "flac"};
inline constexpr std::string_view kWebmAudioCodecs[] = {"opus", "vorbis"};
inline constexpr std::string_view kAviAudioCodecs[] = {"mp3", "ac3"};

// libx264, libvpx-vp9 and mpeg4 take the pass and the pass log alike.
inline constexpr std::array<std::string_view, 2> kPassFlags{"-passlogfile {passlog} -pass 1",
                                                            "-passlogfile {passlog} -pass 2"};

// The rates, measured with ffmpeg 5.1.9 on 4 s clips at 128x72, two passes
// as the commands run them, the packets' sum against the rate asked for.
// The lowest a frame can cost comes of a flat grey picture, the simplest a
// clip can be: at 25 fps libx264 met 5000 bit/s (94 %), and its second pass
// refused 4500 ("estimated minimum is 4 kbps"; at 5 fps it refused 1500 and
// met 2000); libvpx-vp9 met 4000 (80 %) and wrote 161 % of 2000; mpeg4 met
// 7000 (98 %), wrote 114 % of 6000 and refused 4000 ("bitrate too low").
constexpr RateRange kX264Rates{
    .lowestBitsPerSecond = 1000,  // ffmpeg hands libx264 kbit/s, cut: below, "bitrate not specified"
    .lowestBitsPerFrame = 400,
    .highestBitsPerSecond = 2147483647000,  // above, "not supported by libx264"
};
constexpr RateRange kVp9Rates{
    .lowestBitsPerSecond = 1000,  // libvpx takes whole kbit/s
    .lowestBitsPerFrame = 200,
    .highestBitsPerSecond = 4294967295000,  // its kbit/s are 32 bits: 4294967296000 wrapped to a few
};
constexpr RateRange kMpeg4Rates{
    .lowestBitsPerSecond = 1,
    .lowestBitsPerFrame = 320,
    .highestBitsPerSecond = std::numeric_limits<std::int64_t>::max(),  // 10^15 bit/s encoded
};
// Stereo pink noise at 48 kHz, 4 s: aac wrote 101.7 % of 24000 bit/s and
// 128 % of 16000 (it writes no less than about 20000); it takes any rate, but
// writes no more than about 243000 (320000 came out at 76 %), under the
// budget. libopus refuses below 500 and above 512000 (256000 a channel,
// stereo) and wrote 103 % of 3000, 77 % of 4000. libmp3lame writes 32000 to
// 320000, its standard rates, which EncoderAudioRate already picks.
constexpr RateRange kAacRates{
    .lowestBitsPerSecond = 24000,
    .lowestBitsPerFrame = 0,
    .highestBitsPerSecond = std::numeric_limits<std::int64_t>::max(),
};
constexpr RateRange kOpusRates{
    .lowestBitsPerSecond = 4000, .lowestBitsPerFrame = 0, .highestBitsPerSecond = 512000};
constexpr RateRange kMp3Rates{
    .lowestBitsPerSecond = 32000, .lowestBitsPerFrame = 0, .highestBitsPerSecond = 320000};

// The encoders as the profiles run them. VP9's first pass only gathers
// statistics, so it runs at a high speed, as the encoder's own guide for
// two-pass encodes advises; the second at a speed that keeps most of the
// quality of the slowest. AAC's frames are 1024 samples, Opus's 960 (20 ms,
// libopus's default), MP3's 1152.
constexpr VideoEncoderSettings kX264{
    .encoder = "libx264",
    .options = "-preset medium",
    .passOptions = kPassFlags,
    .passSpeedOptions = {},
    .rates = kX264Rates,
};
constexpr VideoEncoderSettings kVp9{
    .encoder = "libvpx-vp9",
    .options = "-deadline good -row-mt 1",
    .passOptions = kPassFlags,
    .passSpeedOptions = {"-cpu-used 4", "-cpu-used 2"},
    .rates = kVp9Rates,
};
constexpr VideoEncoderSettings kMpeg4Xvid{
    .encoder = "mpeg4",
    .options = "-vtag xvid",
    .passOptions = kPassFlags,
    .passSpeedOptions = {},
    .rates = kMpeg4Rates,
};
constexpr AudioEncoderSettings kAac{
    .encoder = "aac",
    .options = "",
    .rateRule = AudioRateRule::AS_GIVEN,
    .rates = kAacRates,
    .samplesPerFrame = 1024,
    .sampleRate = 48000,
};
constexpr AudioEncoderSettings kOpus{
    .encoder = "libopus",
    .options = "-vbr constrained",
    .rateRule = AudioRateRule::AS_GIVEN,
    .rates = kOpusRates,
    .samplesPerFrame = 960,
    .sampleRate = 48000,
};
constexpr AudioEncoderSettings kLame{
    .encoder = "libmp3lame",
    .options = "",
    .rateRule = AudioRateRule::MP3_STANDARD_RATE,
    .rates = kMp3Rates,
    .samplesPerFrame = 1152,
    .sampleRate = 48000,
};

// The browser's encoders, as the page's worker asks WebCodecs for them
// through the media library: a codec and a rate (constant for the video),
// no options, one pass. The codecs the library's muxers take by copy
// (mediabunny 1.66.5 in Chromium 156, each copied from a 2 s sine): MP4 also
// takes FLAC and Vorbis, which players take poorly in MP4, and WebM only Opus
// and Vorbis.
inline constexpr std::string_view kBrowserMp4AudioCodecs[] = {"aac", "mp3", "ac3", "opus"};
inline constexpr std::string_view kBrowserWebmAudioCodecs[] = {"opus", "vorbis"};

// The rates, measured in Chromium 156 through the library (the worker's
// settings) on a flat grey picture at 128x72 and 25 fps for 4 s, the
// simplest a clip can be, the packets' sum against the rate asked for: VP9
// met 8000 bit/s (87 %) and wrote 116 % of 6000; H.264 met 4000 (74 %),
// 98 % of 3000 and wrote 147 % of 2000; AV1 met 8000 (74 %) and wrote 111 %
// of 6000. The highest are where the encoders' configurations stop: H.264
// refuses above 288000000 (at 128x72 as at 1920x1080), AV1 above
// 2000000999; VP9 takes any, so libvpx's own limit is kept (its kbit/s
// are 32 bits, as for the webm row). Opus refuses below 6000 and wrote
// 101 % of 510000. This Chromium has no AAC encoder (the platform's, where
// there is one): 32 to 320 kbit/s, the range every common AAC encoder
// takes, assumed rather than measured.
constexpr RateRange kBrowserVp9Rates{
    .lowestBitsPerSecond = 1000,
    .lowestBitsPerFrame = 320,
    .highestBitsPerSecond = 4294967295000,
};
constexpr RateRange kBrowserAvcRates{
    .lowestBitsPerSecond = 1000,
    .lowestBitsPerFrame = 160,
    .highestBitsPerSecond = 288000000,
};
constexpr RateRange kBrowserAv1Rates{
    .lowestBitsPerSecond = 1000,
    .lowestBitsPerFrame = 320,
    .highestBitsPerSecond = 2000000999,
};
constexpr RateRange kBrowserOpusRates{
    .lowestBitsPerSecond = 6000, .lowestBitsPerFrame = 0, .highestBitsPerSecond = 510000};
constexpr RateRange kBrowserAacRates{
    .lowestBitsPerSecond = 32000, .lowestBitsPerFrame = 0, .highestBitsPerSecond = 320000};

constexpr VideoEncoderSettings BrowserVideoEncoder(std::string_view codec, RateRange rates) {
    return {.encoder = codec, .options = "", .passOptions = {}, .passSpeedOptions = {}, .rates = rates};
}
constexpr AudioEncoderSettings kBrowserOpus{
    .encoder = "opus",
    .options = "",
    .rateRule = AudioRateRule::AS_GIVEN,
    .rates = kBrowserOpusRates,
    .samplesPerFrame = 960,
    .sampleRate = 48000,
};
constexpr AudioEncoderSettings kBrowserAac{
    .encoder = "aac",
    .options = "",
    .rateRule = AudioRateRule::AS_GIVEN,
    .rates = kBrowserAacRates,
    .samplesPerFrame = 1024,
    .sampleRate = 48000,
};

}  // namespace detail

// ffmpeg's rows first, then the browser's: each maker's rows are one run of
// the table (ContainerProfilesMadeBy).
inline constexpr std::array<ContainerProfile, 8> kContainerProfiles{{
    detail::Measured({
        .key = "mp4",
        .maker = ProfileMaker::FFMPEG,
        .extensions = detail::kMp4Extensions,
        .label = "libx264, aac",
        .muxer = "mp4",
        .video = detail::kX264,
        .audio = detail::kAac,
        .copyableAudioCodecs = detail::kMp4AudioCodecs,
        .overhead = {},
    }),
    detail::Measured({
        .key = "mkv",
        .maker = ProfileMaker::FFMPEG,
        .extensions = detail::kMkvExtensions,
        .label = "libx264, aac",
        .muxer = "matroska",
        .video = detail::kX264,
        .audio = detail::kAac,
        .copyableAudioCodecs = detail::kMkvAudioCodecs,
        .overhead = {},
    }),
    detail::Measured({
        .key = "webm",
        .maker = ProfileMaker::FFMPEG,
        .extensions = detail::kWebmExtensions,
        .label = "libvpx-vp9, libopus",
        .muxer = "webm",
        .video = detail::kVp9,
        .audio = detail::kOpus,
        .copyableAudioCodecs = detail::kWebmAudioCodecs,
        .overhead = {},
    }),
    detail::Measured({
        .key = "avi",
        .maker = ProfileMaker::FFMPEG,
        .extensions = detail::kAviExtensions,
        .label = "mpeg4 (xvid tag), libmp3lame",
        .muxer = "avi",
        .video = detail::kMpeg4Xvid,
        .audio = detail::kLame,
        .copyableAudioCodecs = detail::kAviAudioCodecs,
        .overhead = {},
    }),
    // The page's default where the browser encodes VP9.
    detail::Measured({
        .key = "browser-webm",
        .maker = ProfileMaker::BROWSER,
        .extensions = detail::kWebmExtensions,
        .label = "VP9, Opus",
        .muxer = "webm",
        .video = detail::BrowserVideoEncoder("vp9", detail::kBrowserVp9Rates),
        .audio = detail::kBrowserOpus,
        .copyableAudioCodecs = detail::kBrowserWebmAudioCodecs,
        .overhead = {},
    }),
    // Where the browser encodes AAC.
    detail::Measured({
        .key = "browser-mp4",
        .maker = ProfileMaker::BROWSER,
        .extensions = detail::kMp4Extensions,
        .label = "H.264, AAC",
        .muxer = "mp4",
        .video = detail::BrowserVideoEncoder("avc", detail::kBrowserAvcRates),
        .audio = detail::kBrowserAac,
        .copyableAudioCodecs = detail::kBrowserMp4AudioCodecs,
        .overhead = {},
    }),
    // Where it does not.
    detail::Measured({
        .key = "browser-mp4-opus",
        .maker = ProfileMaker::BROWSER,
        .extensions = detail::kMp4Extensions,
        .label = "H.264, Opus",
        .muxer = "mp4",
        .video = detail::BrowserVideoEncoder("avc", detail::kBrowserAvcRates),
        .audio = detail::kBrowserOpus,
        .copyableAudioCodecs = detail::kBrowserMp4AudioCodecs,
        .overhead = {},
    }),
    detail::Measured({
        .key = "browser-av1",
        .maker = ProfileMaker::BROWSER,
        .extensions = detail::kWebmExtensions,
        .label = "AV1, Opus",
        .muxer = "webm",
        .video = detail::BrowserVideoEncoder("av1", detail::kBrowserAv1Rates),
        .audio = detail::kBrowserOpus,
        .copyableAudioCodecs = detail::kBrowserWebmAudioCodecs,
        .overhead = {},
    }),
}};
static_assert(detail::MeasuredRowCount() == static_cast<int>(kContainerProfiles.size()),
              "fit/ContainerOverheads.def and the profiles must name the same containers");

namespace detail {

constexpr std::size_t FirstRowMadeBy(ProfileMaker maker) {
    std::size_t first = 0;
    while (first < kContainerProfiles.size() && kContainerProfiles[first].maker != maker) ++first;
    return first;
}

constexpr std::size_t RowsMadeBy(ProfileMaker maker) {
    std::size_t end = FirstRowMadeBy(maker);
    while (end < kContainerProfiles.size() && kContainerProfiles[end].maker == maker) ++end;
    return end - FirstRowMadeBy(maker);
}

constexpr bool KeysAreUnique() {
    for (std::size_t i = 0; i < kContainerProfiles.size(); ++i)
        for (std::size_t j = i + 1; j < kContainerProfiles.size(); ++j)
            if (kContainerProfiles[i].key == kContainerProfiles[j].key) return false;
    return true;
}

}  // namespace detail

static_assert(detail::RowsMadeBy(ProfileMaker::FFMPEG) + detail::RowsMadeBy(ProfileMaker::BROWSER) ==
                  kContainerProfiles.size(),
              "each maker's rows must stand together in the table");
static_assert(detail::KeysAreUnique(), "a key names one row of either maker");

// The rows that maker writes, in the table's order: the one way to walk
// the profiles of one kind.
constexpr std::span<const ContainerProfile> ContainerProfilesMadeBy(ProfileMaker maker) {
    return std::span<const ContainerProfile>(kContainerProfiles)
        .subspan(detail::FirstRowMadeBy(maker), detail::RowsMadeBy(maker));
}

// The profile of that key among that maker's rows, exactly as listed.
constexpr const ContainerProfile* FindContainerProfile(std::string_view key,
                                                       ProfileMaker maker = ProfileMaker::FFMPEG) {
    for (const ContainerProfile& profile : ContainerProfilesMadeBy(maker))
        if (profile.key == key) return &profile;
    return nullptr;
}

// The profile of that key in either maker's rows (the keys are unique).
constexpr const ContainerProfile* FindContainerProfileOfEitherMaker(std::string_view key) {
    for (const ContainerProfile& profile : kContainerProfiles)
        if (profile.key == key) return &profile;
    return nullptr;
}

// The ffmpeg profile one of whose extensions a file name ends in ("out.MKV" too), or none.
const ContainerProfile* ContainerProfileForFileName(std::string_view fileName);

// The ffmpeg profiles' keys, ", " between them, for messages.
std::string ContainerProfileNames();

inline constexpr const ContainerProfile& kDefaultContainerProfile = kContainerProfiles[0];

}  // namespace quorvel::fit
