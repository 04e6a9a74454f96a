#include "web/module/FitSection.h"

#include <optional>
#include <vector>

#include "core/Conversions.h"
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
#include "fit/TargetSize.h"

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
    std::string out = "{\"ok\":";
    if (!reading.settings || !heightTaken) {
        std::vector<std::string> errors;
        for (const fit::FitSettingRefusal& refusal : reading.refusals)
            errors.push_back(fit::RefusalMessage(refusal, LabelOf(refusal.reason), "\""));
        // The page measures no height, so "auto" is refused as any other word.
        if (!heightTaken) errors.push_back(fit::HeightRefusal("Height", section.height, "\"", false));
        out += "false";
        AppendJsonListMember(out, "errors", errors, kEscaping);
        AppendJsonMember(out, "target_note", fit::TargetReadingNote(section.target), kEscaping);
        out += '}';
        return out;
    }
    out += "true";

    const fit::FitSettings& settings = *reading.settings;
    // A browser's row is the page's own encode: no commands, and the sound
    // copied where its container holds it, as the page will write it.
    const bool madeHere = settings.profile->maker == fit::ProfileMaker::BROWSER;
    const bool commands = !madeHere && !section.input.empty() && !section.output.empty();
    const FieldTexts texts = ReadFieldTexts(window);
    const fit::FitBlock block = fit::MakeFitBlock(
        texts, {.targetBytes = settings.targetBytes,
                .profile = settings.profile,
                .marginPercent = settings.marginPercent,
                .commands = commands,
                .input = commands ? section.input : std::string_view(),
                .output = commands ? section.output : std::string_view(),
                .source = section.source,
                .audio = madeHere ? fit::AudioModeWhereHeld(*settings.profile, section.source)
                                  : fit::AudioMode::ENCODE,
                .height = height->lines});
    AppendJsonValueMember(out, "fit", fit::FitBlockJson(block, kEscaping));
    AppendJsonMember(out, "heading", block.heading, kEscaping);
    AppendJsonMember(out, "picture", block.picture, kEscaping);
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
