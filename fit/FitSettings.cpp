#include "fit/FitSettings.h"

#include "core/Conversions.h"

#include "fit/TargetSize.h"

namespace quorvel::fit {

std::optional<double> ParseMarginPercent(std::string_view text) {
    const RealPrefix number = ParseRealPrefix(text);
    if (number.consumed == 0 || !IsBlank(text.substr(number.consumed))) return std::nullopt;
    if (!(number.value >= 0.0 && number.value <= kLargestMarginPercent)) return std::nullopt;
    return number.value + 0.0;  // "-0" is 0
}

FitSettingsReading ReadFitSettings(const FitSettingsTexts& texts) {
    FitSettingsReading reading;
    FitSettings settings{std::nullopt, nullptr, kDefaultMarginPercent};
    auto refuse = [&reading](FitSettingReason reason, std::string_view text) {
        reading.refusals.push_back({reason, std::string(text)});
    };
    if (texts.target) {
        settings.targetBytes = ParseTargetSize(*texts.target);
        if (!settings.targetBytes)
            refuse(TargetRefusal(*texts.target) == kTargetTooLargeRefusal
                       ? FitSettingReason::TARGET_TOO_LARGE
                       : FitSettingReason::TARGET_NOT_A_SIZE,
                   *texts.target);
    }
    if (texts.container) {
        settings.profile = texts.browserRows ? FindContainerProfileOfEitherMaker(*texts.container)
                                             : FindContainerProfile(*texts.container);
        if (!settings.profile) refuse(FitSettingReason::UNKNOWN_PROFILE, *texts.container);
    }
    if (texts.margin) {
        const std::optional<double> margin = ParseMarginPercent(*texts.margin);
        if (margin)
            settings.marginPercent = *margin;
        else
            refuse(FitSettingReason::MARGIN_OUT_OF_RANGE, *texts.margin);
    }
    if (reading.refusals.empty()) reading.settings = settings;
    return reading;
}

std::string RefusalMessage(const FitSettingRefusal& refusal, std::string_view label, std::string_view quote) {
    const std::string quoted = std::string(quote) + refusal.text + std::string(quote);
    std::string message = std::string(label) + ": ";
    switch (refusal.reason) {
        case FitSettingReason::TARGET_NOT_A_SIZE:
            return message + quoted + " " + std::string(TargetRefusal(refusal.text));
        case FitSettingReason::TARGET_TOO_LARGE:
            return message + quoted + " " + std::string(kTargetTooLargeRefusal);
        case FitSettingReason::UNKNOWN_PROFILE:
            return message + std::string(kUnknownProfileRefusal) + " " + quoted + "; one of " +
                   ContainerProfileNames();
        case FitSettingReason::MARGIN_OUT_OF_RANGE:
            return message + quoted + " " + std::string(kMarginRefusal);
    }
    return message;
}

}  // namespace quorvel::fit
