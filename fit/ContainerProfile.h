// The container profiles: the encoders each profile's commands use, and the
// overhead model of each, whose constants come from the measured table
// fit/ContainerOverheads.def.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// Every command resamples the sound to this rate, so that the packet count
// follows from the codec's frame size alone.
inline constexpr int kAudioSampleRate = 48000;

// How the audio encoder takes the rate it is given.
enum class AudioRateRule {
    AS_GIVEN,
    // LAME encodes MPEG-1 Layer III at one of its standard rates: ffmpeg hands
    // it bit/s / 1000 (cut), and LAME takes the nearest standard rate, the
    // lower one of a tie, 32 to 320 kbit/s (measured with ffmpeg 5.1).
    MP3_STANDARD_RATE,
};

struct ContainerProfile {
    std::string_view name;                // also the output file's extension
    std::string_view encoders;            // for people: "libx264, aac"
    std::string_view videoOptions;        // ffmpeg words, none needing quotes; both passes
    std::string_view firstPassOptions;    // pass 1 alone (it only gathers statistics)
    std::string_view secondPassOptions;   // pass 2 alone
    std::string_view audioOptions;
    int samplesPerAudioFrame;             // of the audio codec
    AudioRateRule audioRateRule;
    ContainerOverhead overhead;
};

inline constexpr std::array<std::int64_t, 14> kMp3StandardKbit{32,  40,  48,  56,  64,  80,  96,
                                                               112, 128, 160, 192, 224, 256, 320};

// The rate the profile's audio encoder really writes for a rate asked for;
// the commands pass it, so that what is asked is what is budgeted.
constexpr std::int64_t EncoderAudioRate(const ContainerProfile& profile, std::int64_t bitsPerSecond) {
    if (profile.audioRateRule == AudioRateRule::AS_GIVEN || bitsPerSecond <= 0) return bitsPerSecond;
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

constexpr std::optional<ContainerOverhead> MeasuredOverhead(std::string_view name) {
#define CONTAINER_OVERHEAD(profile, fixed, perFrame, perPacket, perSecond, excess) \
    if (name == #profile) return ContainerOverhead{fixed, perFrame, perPacket, perSecond, excess};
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

constexpr ContainerProfile Profile(std::string_view name, std::string_view encoders, std::string_view video,
                                   std::string_view firstPass, std::string_view secondPass, std::string_view audio,
                                   int samplesPerAudioFrame, AudioRateRule audioRateRule) {
    return {name,  encoders, video, firstPass, secondPass, audio, samplesPerAudioFrame, audioRateRule,
            MeasuredOverhead(name).value()};
}

}  // namespace detail

// VP9's first pass only gathers statistics, so it runs at a high speed, as
// the encoder's own guide for two-pass encodes advises; the second at a speed
// that keeps most of the quality of the slowest.
inline constexpr std::array<ContainerProfile, 4> kContainerProfiles{{
    detail::Profile("mp4", "libx264, aac", "-c:v libx264 -preset medium", "", "", "-c:a aac", 1024,
                    AudioRateRule::AS_GIVEN),
    detail::Profile("mkv", "libx264, aac", "-c:v libx264 -preset medium", "", "", "-c:a aac", 1024,
                    AudioRateRule::AS_GIVEN),
    detail::Profile("webm", "libvpx-vp9, libopus", "-c:v libvpx-vp9 -deadline good -row-mt 1", "-cpu-used 4",
                    "-cpu-used 2", "-c:a libopus -vbr constrained", 960, AudioRateRule::AS_GIVEN),
    detail::Profile("avi", "mpeg4 (xvid tag), libmp3lame", "-c:v mpeg4 -vtag xvid", "", "", "-c:a libmp3lame", 1152,
                    AudioRateRule::MP3_STANDARD_RATE),
}};
static_assert(detail::MeasuredRowCount() == static_cast<int>(kContainerProfiles.size()),
              "fit/ContainerOverheads.def and the profiles must name the same containers");

// The profile of that name, exactly as listed.
constexpr const ContainerProfile* FindContainerProfile(std::string_view name) {
    for (const ContainerProfile& profile : kContainerProfiles)
        if (profile.name == name) return &profile;
    return nullptr;
}

// The profile named by a file name's extension ("out.MKV" too), or none.
const ContainerProfile* ContainerProfileForFileName(std::string_view fileName);

// The profiles' names, ", " between them, for messages.
std::string ContainerProfileNames();

inline constexpr const ContainerProfile& kDefaultContainerProfile = kContainerProfiles[0];

}  // namespace quorvel::fit
