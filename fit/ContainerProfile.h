// The container profiles' types and lookups; the rows are the table
// fit/ContainerProfiles.def, the only place a profile is written. A row says
// who makes its file (ffmpeg, through the printed commands and --encode, or
// the page's browser, through its media library), which encoders it uses
// and how, what the muxer is named, which rates the encoders take and meet
// (the measured table fit/EncoderRates.def), and its overhead model, whose
// constants come from the measured table fit/ContainerOverheads.def.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fit/AudioCodec.h"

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
// On a moving picture a video encoder also needs some bits for each pixel
// of each frame: below lowestBitsPerPixel it writes more than it is asked,
// so a plan there is starved (0 for an audio encoder).
struct RateRange {
    std::int64_t lowestBitsPerSecond;
    double lowestBitsPerFrame;
    std::int64_t highestBitsPerSecond;
    double lowestBitsPerPixel = 0.0;
};

// Stands for the shell word of the pass log's name in a row's pass options.
inline constexpr std::string_view kPassLogName = "{passlog}";

// The picture sizes an encoder takes at the pixel format it is given: any,
// or even ones only (4:2:0 samples its colour in two by two blocks, and
// libx264 refuses an odd side rather than pad it).
enum class PictureSizes { ANY, EVEN };

// A video encoder as the commands run it: both passes the same but for what
// tells it the pass and its speed.
struct VideoEncoderSettings {
    std::string_view encoder;                          // ffmpeg's -c:v; BROWSER: the library's codec name
    std::string_view options;                          // ffmpeg words, none needing quotes; both passes
    std::array<std::string_view, 2> passOptions;       // how the encoder is told pass 1 and pass 2
    std::array<std::string_view, 2> passSpeedOptions;  // pass 1 only gathers statistics
    RateRange rates;
    PictureSizes sizes = PictureSizes::ANY;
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

constexpr std::optional<RateRange> MeasuredRates(ProfileMaker maker, std::string_view encoder) {
#define ENCODER_RATES(rowMaker, rowEncoder, lowest, lowestPerFrame, highest, lowestPerPixel) \
    if (maker == ProfileMaker::rowMaker && encoder == rowEncoder)                            \
        return RateRange{lowest, lowestPerFrame, highest, lowestPerPixel};
#include "fit/EncoderRates.def"
#undef ENCODER_RATES
    return std::nullopt;
}

// The row with its measured overhead; a key the .def lacks does not compile.
constexpr ContainerProfile Measured(ContainerProfile profile) {
    profile.overhead = MeasuredOverhead(profile.key).value();
    return profile;
}

// The table's lists and encoders, each named after its row; an encoder whose
// rates or codec the measured tables lack does not compile.
#define PROFILE_WORDS(name, ...) inline constexpr std::string_view k##name[] = {__VA_ARGS__};
#define VIDEO_ENCODER(name, maker, encoder, options, pass1, pass2, speed1, speed2, sizes, fast, stream)     \
    inline constexpr VideoEncoderSettings kVideo##name{encoder,                                             \
                                                       options,                                             \
                                                       {pass1, pass2},                                      \
                                                       {speed1, speed2},                                    \
                                                       MeasuredRates(ProfileMaker::maker, encoder).value(), \
                                                       PictureSizes::sizes};
#define AUDIO_ENCODER(name, maker, encoder, codec, options, rateRule, sampleRate, stream)                   \
    inline constexpr AudioEncoderSettings kAudio##name{encoder,                                             \
                                                       options,                                             \
                                                       AudioRateRule::rateRule,                             \
                                                       MeasuredRates(ProfileMaker::maker, encoder).value(), \
                                                       SamplesPerAudioFrame(#codec).value(),                \
                                                       sampleRate};
#include "fit/ContainerProfiles.def"

constexpr std::size_t ProfileRowCount() {
    std::size_t rows = 0;
#define CONTAINER_PROFILE(...) ++rows;
#include "fit/ContainerProfiles.def"
    return rows;
}

}  // namespace detail

// ffmpeg's rows first, then the browser's: each maker's rows are one run of
// the table (ContainerProfilesMadeBy).
inline constexpr std::array<ContainerProfile, detail::ProfileRowCount()> kContainerProfiles{{
#define CONTAINER_PROFILE(key, maker, extensions, label, muxer, video, audio, copyable) \
    detail::Measured({#key,                                                             \
                      ProfileMaker::maker,                                              \
                      detail::k##extensions,                                            \
                      label,                                                            \
                      muxer,                                                            \
                      detail::kVideo##video,                                            \
                      detail::kAudio##audio,                                            \
                      detail::k##copyable,                                              \
                      {}}),
#include "fit/ContainerProfiles.def"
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
