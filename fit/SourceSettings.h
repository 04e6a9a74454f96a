// The settings of what a fit makes of the source's sound and picture, as a
// host takes them from its user: the audio mode, which audio streams, and
// the height to scale to. Each word is written here once; every host reads
// them here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fit/FitPlan.h"

namespace quorvel::fit {

struct AudioModeWord {
    std::string_view word;
    AudioMode mode;
};
inline constexpr std::array<AudioModeWord, 3> kAudioModeWords{
    {{"encode", AudioMode::ENCODE}, {"copy", AudioMode::COPY}, {"none", AudioMode::NONE}}};

struct AudioStreamWord {
    std::string_view word;
    AudioStreamChoice choice;
};
inline constexpr std::array<AudioStreamWord, 2> kAudioStreamWords{
    {{"first", AudioStreamChoice::FIRST}, {"all", AudioStreamChoice::ALL}}};

// The word exactly as listed, or none.
std::optional<AudioMode> ParseAudioMode(std::string_view text);
std::optional<AudioStreamChoice> ParseAudioStreamChoice(std::string_view text);

// Lines of a scaled picture: x264 and VP9 code 4:2:0 pictures of even sides
// only; 4320 is the tallest standard picture (8K).
inline constexpr std::int64_t kLeastHeightLines = 16;
inline constexpr std::int64_t kMostHeightLines = 4320;
// The word that asks for the height measured best for the clip.
inline constexpr std::string_view kAutomaticHeightWord = "auto";

struct HeightRequest {
    bool automatic = false;
    std::int64_t lines = 0;  // when not automatic
};

// An even whole number from kLeastHeightLines to kMostHeightLines (white
// space after it at most), or kAutomaticHeightWord; else none.
std::optional<HeightRequest> ParseHeight(std::string_view text);

// Why ParseHeight refused text, in the host's words: "LABEL: QtextQ is not
// an even number of lines from 16 to 4320", and ", nor auto" where the
// host takes that word.
std::string HeightRefusal(std::string_view label, std::string_view text, std::string_view quote,
                          bool takesAutomatic);

}  // namespace quorvel::fit
