// The audio codecs the fit knows by their frames, from the table
// fit/AudioCodecs.def: the one place a codec's samples per frame is written.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::fit {

struct AudioCodec {
    std::string_view name;  // ffprobe's codec_name
    int samplesPerFrame;
};

inline constexpr AudioCodec kAudioCodecs[] = {
#define AUDIO_CODEC(name, samples) {#name, samples},
#include "fit/AudioCodecs.def"
#undef AUDIO_CODEC
};

// The samples of each frame of that codec, or none for a codec not in the table.
constexpr std::optional<int> SamplesPerAudioFrame(std::string_view codec) {
    for (const AudioCodec& known : kAudioCodecs)
        if (known.name == codec) return known.samplesPerFrame;
    return std::nullopt;
}

}  // namespace quorvel::fit
