// The container profiles: the encoders each profile's commands use, and the
// overhead model of each, whose constants come from the measured table
// fit/ContainerOverheads.def.
#pragma once

#include <array>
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

struct ContainerProfile {
    std::string_view name;                // also the output file's extension
    std::string_view encoders;            // for people: "libx264, aac"
    std::string_view videoOptions;        // ffmpeg words, none needing quotes
    std::string_view audioOptions;
    int samplesPerAudioFrame;             // of the audio codec
    ContainerOverhead overhead;
};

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
                                   std::string_view audio, int samplesPerAudioFrame) {
    return {name, encoders, video, audio, samplesPerAudioFrame, MeasuredOverhead(name).value()};
}

}  // namespace detail

inline constexpr std::array<ContainerProfile, 4> kContainerProfiles{{
    detail::Profile("mp4", "libx264, aac", "-c:v libx264 -preset medium", "-c:a aac", 1024),
    detail::Profile("mkv", "libx264, aac", "-c:v libx264 -preset medium", "-c:a aac", 1024),
    detail::Profile("webm", "libvpx-vp9, libopus", "-c:v libvpx-vp9 -deadline good -row-mt 1",
                    "-c:a libopus -vbr constrained", 960),
    detail::Profile("avi", "mpeg4 (xvid tag), libmp3lame", "-c:v mpeg4 -vtag xvid", "-c:a libmp3lame", 1152),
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
