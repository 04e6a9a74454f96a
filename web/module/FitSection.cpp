#include "web/module/FitSection.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/Conversions.h"
#include "core/DecimalText.h"
#include "core/Fields.h"
#include "core/JsonText.h"

#include "fit/FfmpegCommands.h"
#include "fit/FitBlock.h"
#include "fit/FitBlockJson.h"
#include "fit/FitPlan.h"
#include "fit/FitSettings.h"
#include "fit/HeightCandidates.h"
#include "fit/NextAttempt.h"
#include "fit/SourceFacts.h"
#include "fit/SourceSettings.h"
#include "fit/StarvedPlan.h"
#include "fit/TargetSize.h"
#include "fit/UsualAudioRates.h"

#include "web/module/MadeFile.h"
#include "web/module/NextAttemptJson.h"

namespace quorvel::web {

namespace {

// The block sits in the page's script, which may write it into the document.
constexpr JsonEscaping kEscaping = JsonEscaping::HTML_SAFE;

FieldTexts ReadFieldTexts(CFieldWindow& window) {
    FieldTexts texts;
    for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = window.ReadFieldText(kFields[i].id);
    return texts;
}

std::string_view LabelOf(fit::FitSettingReason reason) {
    switch (reason) {
        case fit::FitSettingReason::TARGET_NOT_A_SIZE:
        case fit::FitSettingReason::TARGET_TOO_LARGE:
            return "Target";
        case fit::FitSettingReason::UNKNOWN_PROFILE:
            return "Container";
        case fit::FitSettingReason::MARGIN_OUT_OF_RANGE:
            return "Margin";
    }
    return {};
}

// A browser row's sound as the maker chose it, and what it may choose.
struct MadeAudio {
    fit::AudioMode mode = fit::AudioMode::ENCODE;
    std::optional<std::int64_t> bitsPerSecond;  // ENCODE: the rate chosen; none: the dialog's
    bool chooseForShare = false;                // blank: the rate that leaves the picture its share
    bool copyOffered = false;
    std::vector<std::int64_t> rates;
};

// Far above any sound's rate, and far from overflow.
constexpr std::int64_t kHighestAudioText = 1'000'000'000;

// None where the text is no choice the maker offers.
std::optional<MadeAudio> ReadMadeAudio(std::string_view text, const fit::ContainerProfile& profile,
                                       const fit::SourceFacts* source) {
    MadeAudio audio;
    audio.copyOffered = fit::AudioModeWhereHeld(profile, source) == fit::AudioMode::COPY;
    audio.rates = fit::UsualAudioRates(profile, fit::SourceAudioBitsPerSecond(source));
    const bool silent = source != nullptr && source->audio.empty();
    if (IsBlank(text)) {
        audio.mode = silent ? fit::AudioMode::NONE : fit::AudioModeWhereHeld(profile, source);
        audio.chooseForShare = source != nullptr && !silent;
        return audio;
    }
    if (text == "none" || (silent && text != "copy")) {
        audio.mode = fit::AudioMode::NONE;
        return audio;
    }
    if (text == "copy") {
        if (!audio.copyOffered) return std::nullopt;
        audio.mode = fit::AudioMode::COPY;
        return audio;
    }
    std::int64_t rate = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || rate > kHighestAudioText) return std::nullopt;
        rate = rate * 10 + (c - '0');
    }
    if (rate <= 0 || rate > kHighestAudioText) return std::nullopt;
    audio.bitsPerSecond = rate;
    return audio;
}

std::string NumberOrNull(std::int64_t value) {
    return value > 0 ? std::to_string(value) : std::string("null");
}

std::string StarvedJson(const fit::FitBlock& block) {
    if (!block.starved) return "\"\"";
    const fit::StarvedPlan& starved = *block.starved;
    std::string out = "{\"why\":";
    AppendJsonString(out, fit::StarvedText(starved, *block.profile, false), kEscaping);
    AppendJsonValueMember(out, "audio_share", ShortestDecimalText(starved.audioShare));
    AppendJsonValueMember(out, "bits_per_pixel",
                          std::isfinite(starved.bitsPerPixel) ? ShortestDecimalText(starved.bitsPerPixel)
                                                              : std::string("null"));
    AppendJsonValueMember(out, "lowest_bits_per_pixel", ShortestDecimalText(starved.lowestBitsPerPixel));
    AppendJsonValueMember(out, "suggested_height", NumberOrNull(starved.suggestedHeight));
    AppendJsonValueMember(out, "suggested_audio_bps", NumberOrNull(starved.suggestedAudioBitsPerSecond));
    return out + "}";
}

std::string AudioChoiceJson(const MadeAudio& audio, const fit::FitResult& result) {
    std::string out = "{\"copy\":";
    out += audio.copyOffered ? "true" : "false";
    std::string rates = "[";
    for (const std::int64_t rate : audio.rates) rates += (rates.size() > 1 ? "," : "") + std::to_string(rate);
    AppendJsonValueMember(out, "rates", rates + "]");
    std::string chosen = std::to_string(result.audioBitsPerSecond);
    if (result.audioMode != fit::AudioMode::ENCODE) chosen = fit::AudioModeKey(result.audioMode);
    AppendJsonMember(out, "chosen", chosen, kEscaping);
    return out + "}";
}

}  // namespace

std::string FitSectionJson(CFieldWindow& window, const SectionTexts& section) {
    // The section's texts are read as quorvel-cli reads --target, --container
    // and --margin; an empty target box is no target. What is refused the
    // section names instead of a plan.
    const fit::FitSettingsReading reading = fit::ReadFitSettings(
        {.target = IsBlank(section.target) ? std::nullopt : std::optional(section.target),
         .container = section.container,
         .margin = section.margin,
         .browserRows = true});
    // The height as --height takes it, bar "auto", which the page does not measure.
    const std::optional<fit::HeightRequest> height =
        IsBlank(section.height) ? std::optional(fit::HeightRequest{}) : fit::ParseHeight(section.height);
    const bool heightTaken = height && !height->automatic;
    // A browser's row is the page's own encode, with the maker's own sound.
    const bool madeHere = reading.settings && reading.settings->profile->maker == fit::ProfileMaker::BROWSER;
    const std::optional<MadeAudio> madeAudio =
        madeHere ? ReadMadeAudio(section.audio, *reading.settings->profile, section.source) : MadeAudio{};
    std::string out = "{\"ok\":";
    if (!reading.settings || !heightTaken || !madeAudio) {
        std::vector<std::string> errors;
        for (const fit::FitSettingRefusal& refusal : reading.refusals)
            errors.push_back(fit::RefusalMessage(refusal, LabelOf(refusal.reason), "\""));
        // The page measures no height, so "auto" is refused as any other word.
        if (!heightTaken) errors.push_back(fit::HeightRefusal("Height", section.height, "\"", false));
        if (!madeAudio)
            errors.push_back("Sound: \"" + std::string(section.audio) +
                             "\" is none of copy (where the container holds the source's sound), none or a "
                             "rate in bit/s");
        out += "false";
        AppendJsonListMember(out, "errors", errors, kEscaping);
        AppendJsonMember(out, "target_note", fit::TargetReadingNote(section.target), kEscaping);
        out += '}';
        return out;
    }
    out += "true";

    const fit::FitSettings& settings = *reading.settings;
    // A browser's row has no commands.
    const bool commands = !madeHere && !section.input.empty() && !section.output.empty();
    const FieldTexts texts = ReadFieldTexts(window);
    fit::FitRequest request{.targetBytes = settings.targetBytes,
                            .profile = settings.profile,
                            .marginPercent = settings.marginPercent,
                            .commands = commands,
                            .input = commands ? section.input : std::string_view(),
                            .output = commands ? section.output : std::string_view(),
                            .source = section.source,
                            .audio = madeAudio->mode,
                            .height = height->lines,
                            .audioBitsPerSecond = madeAudio->bitsPerSecond};
    fit::FitBlock block = fit::MakeFitBlock(texts, request);
    // Left to itself, the maker copies the sound, which keeps it as it is,
    // unless it would take most of the target, and else encodes it at a rate
    // that leaves the picture its share.
    const fit::FitResult& first = block.result;
    if (madeAudio->chooseForShare && first.hasLength && first.hasTarget &&
        (first.audioMode != fit::AudioMode::COPY ||
         static_cast<double>(first.audioBytes) >
             static_cast<double>(first.targetBytes) * fit::kMostOfTarget)) {
        request.audio = fit::AudioMode::ENCODE;
        request.audioBitsPerSecond =
            fit::ShareLeavingAudioRate(*settings.profile, first.seconds, first.targetBytes, 1,
                                       fit::SourceAudioBitsPerSecond(section.source));
        block = fit::MakeFitBlock(texts, request);
    }
    AppendJsonValueMember(out, "fit", fit::FitBlockJson(block, kEscaping));
    AppendJsonMember(out, "heading", block.heading, kEscaping);
    AppendJsonMember(out, "picture", block.picture, kEscaping);
    if (madeHere) AppendJsonValueMember(out, "made", MadeFileJson(block, kEscaping));
    // The heights the page offers, from the one table of them.
    std::string heights = "[";
    if (section.source != nullptr && section.source->height)
        for (const std::int64_t lines : fit::CandidateHeights(*section.source->height))
            heights += (heights.size() > 1 ? "," : "") + std::to_string(lines);
    AppendJsonValueMember(out, "heights", heights + "]");
    const fit::PassSettings& passes = block.passSettings;
    AppendJsonValueMember(out, "scale",
                          passes.scaleHeight > 0 && passes.scaleWidth > 0
                              ? "{\"width\":" + std::to_string(passes.scaleWidth) +
                                    ",\"height\":" + std::to_string(passes.scaleHeight) + "}"
                              : std::string("null"));
    // The page encodes only a video it read, at the frame rate it read.
    const double framesPerSecond = section.source != nullptr && section.source->averageFramesPerSecond
                                       ? *section.source->averageFramesPerSecond
                                       : 0.0;
    AppendJsonValueMember(out, "goal", GoalJson(fit::AttemptGoalOfPlan(block.result, framesPerSecond)));
    AppendJsonValueMember(out, "starved", StarvedJson(block));
    AppendJsonValueMember(out, "audio_choice",
                          madeHere ? AudioChoiceJson(*madeAudio, block.result) : std::string("null"));
    if (!block.commands) {
        std::string note = "The commands need an input and an output name.";
        if (madeHere)
            note = "No commands: the browser makes this file itself.";
        else if (block.result.status != fit::FitStatus::FITS)
            note = "No commands: the plan does not fit.";
        else if (auto inputRefusal = fit::PassNameRefusal("input", section.input))
            note = "No commands: " + *inputRefusal + ".";
        else if (auto outputRefusal = fit::PassNameRefusal("output", section.output))
            note = "No commands: " + *outputRefusal + ".";
        AppendJsonMember(out, "commands_note", note, kEscaping);
    }
    AppendJsonMember(out, "target_note", fit::TargetReadingNote(section.target), kEscaping);
    out += '}';
    return out;
}

}  // namespace quorvel::web
