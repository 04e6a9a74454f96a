// The media a target can be chosen from: the largest single file that fits
// on each blank, from the measured table fit/MediaPresets.def.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::fit {

struct MediaPreset {
    std::string_view key;   // for links and scripts: "dvd5"
    std::string_view name;  // for people: "DVD±R single layer"
    std::int64_t largestFileBytes;
};

inline constexpr MediaPreset kMediaPresets[] = {
#define MEDIA_PRESET(key, name, bytes, how) {#key, name, bytes},
#include "fit/MediaPresets.def"
#undef MEDIA_PRESET
};

}  // namespace quorvel::fit
