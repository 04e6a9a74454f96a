// The fit's three settings as a host takes them from its user: the target,
// the container and the margin, each a text or not given. Every host reads
// them here, with the same reasons for a refusal; it adds only its own name
// for a setting and its own quotes around the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"

namespace quorvel::fit {

// A margin as typed: a decimal from 0 to kLargestMarginPercent ("." as the
// point, as the core reads decimals), white space after it at most; else
// nothing.
std::optional<double> ParseMarginPercent(std::string_view text);

// Why a setting is refused, in words around its quoted text: after it for
// the target (kTargetRefusal, kTargetTooLargeRefusal) and the margin, before it for the container,
// whose refusal then lists the profiles.
inline constexpr std::string_view kMarginRefusal = "is not a percentage from 0 to 50";
inline constexpr std::string_view kUnknownProfileRefusal = "unknown profile";

struct FitSettingsTexts {
    std::optional<std::string_view> target = {};     // none: the dialog's disk space
    std::optional<std::string_view> container = {};  // none: the host picks the profile
    std::optional<std::string_view> margin = {};     // none: kDefaultMarginPercent
    bool browserRows = false;                        // the page's: a BROWSER row's key is taken too
};

struct FitSettings {
    std::optional<double> targetBytes;  // none: the dialog's disk space
    const ContainerProfile* profile;    // nullptr where no container was given
    double marginPercent;
};

enum class FitSettingReason {
    TARGET_NOT_A_SIZE,
    TARGET_TOO_LARGE,
    UNKNOWN_PROFILE,
    MARGIN_OUT_OF_RANGE,
};

struct FitSettingRefusal {
    FitSettingReason reason;
    std::string text;  // as given
};

// The settings, or else every setting refused, in the order target,
// container, margin.
struct FitSettingsReading {
    std::optional<FitSettings> settings;
    std::vector<FitSettingRefusal> refusals;
};

FitSettingsReading ReadFitSettings(const FitSettingsTexts& texts);

// The refusal as a host shows it: "label: " and the reason around the text
// in the host's quotes, as in "--margin: '51' is not a percentage from 0 to
// 50" or "Container: unknown profile \"webp\"; one of mp4, mkv, webm, avi".
std::string RefusalMessage(const FitSettingRefusal& refusal, std::string_view label, std::string_view quote);

}  // namespace quorvel::fit
