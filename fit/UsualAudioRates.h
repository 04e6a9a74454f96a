// The audio rates a maker offers instead of the dialog's, and the one it
// starts from: enough sound that the picture keeps its share of a small
// target, and never more than the source itself holds.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fit/ContainerProfile.h"
#include "fit/SourceFacts.h"

namespace quorvel::fit {

// Stereo rates in bit/s that the common encoders write well, from speech to
// music, lowest first.
inline constexpr std::array<std::int64_t, 8> kUsualAudioBitsPerSecond{24000, 32000,  48000,  64000,
                                                                      96000, 128000, 160000, 192000};

// The sound may take up to this share of the target before the picture is
// short of bits: a quarter, as a 128 kbit/s track in a 2 Mbit/s file.
inline constexpr double kAudioShareOfTarget = 0.25;

// The usual rates the profile's audio encoder takes, meets and writes as
// asked, lowest first; with sourceBitsPerSecond above 0, none above it but
// the lowest.
std::vector<std::int64_t> UsualAudioRates(const ContainerProfile& profile, std::int64_t sourceBitsPerSecond);

// The source's own rate of its first audio stream, bit/s: its stated rate,
// else its packets over their span; 0 where neither is known.
std::int64_t SourceAudioBitsPerSecond(const SourceFacts* source);

// The sound's bytes at that rate over the clip, with the encoder's excess.
double AudioBytesAtRate(const ContainerProfile& profile, std::int64_t bitsPerSecond, double seconds,
                        std::int64_t streams);

// The highest usual rate whose sound stays below kAudioShareOfTarget of the
// target, else the lowest usual rate; 0 where the profile takes none of them.
std::int64_t ShareLeavingAudioRate(const ContainerProfile& profile, double seconds, std::int64_t targetBytes,
                                   std::int64_t streams, std::int64_t sourceBitsPerSecond);

}  // namespace quorvel::fit
