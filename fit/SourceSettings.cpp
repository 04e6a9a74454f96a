#include "fit/SourceSettings.h"

#include "core/Conversions.h"

namespace quorvel::fit {

std::optional<AudioMode> ParseAudioMode(std::string_view text) {
    for (const AudioModeWord& word : kAudioModeWords)
        if (word.word == text) return word.mode;
    return std::nullopt;
}

std::optional<AudioStreamChoice> ParseAudioStreamChoice(std::string_view text) {
    for (const AudioStreamWord& word : kAudioStreamWords)
        if (word.word == text) return word.choice;
    return std::nullopt;
}

std::optional<HeightRequest> ParseHeight(std::string_view text) {
    if (text == kAutomaticHeightWord) return HeightRequest{.automatic = true};
    // Digits only: a sign, a point or a leading blank is no count of lines.
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 6 || !IsBlank(text.substr(digits))) return std::nullopt;
    std::int64_t lines = 0;
    for (std::size_t i = 0; i < digits; ++i) lines = lines * 10 + (text[i] - '0');
    if (lines < kLeastHeightLines || lines > kMostHeightLines || lines % 2 != 0) return std::nullopt;
    return HeightRequest{.lines = lines};
}

std::string HeightRefusal(std::string_view label, std::string_view text, std::string_view quote,
                          bool takesAutomatic) {
    std::string message = std::string(label) + ": " + std::string(quote) + std::string(text) +
                          std::string(quote) + " is not an even number of lines from " +
                          std::to_string(kLeastHeightLines) + " to " + std::to_string(kMostHeightLines);
    if (takesAutomatic) message += ", nor " + std::string(kAutomaticHeightWord);
    return message;
}

}  // namespace quorvel::fit
