#include "web/FitSection.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Fields.h"
#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FigureNotes.h"
#include "fit/FitPlan.h"
#include "fit/FitReport.h"
#include "fit/TargetSize.h"
#include "web/JsonText.h"

namespace quorvel::web {

namespace {

using FieldTexts = std::array<std::string, kFields.size()>;

FieldTexts ReadFieldTexts(CFieldWindow& window) {
    FieldTexts texts;
    for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = window.ReadFieldText(kFields[i].id);
    return texts;
}

fit::FieldTextViews ViewsOf(const FieldTexts& texts) {
    fit::FieldTextViews views;
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    return views;
}

bool IsBlank(std::string_view text) {
    for (const char c : text)
        if (c != ' ' && (c < '\t' || c > '\r')) return false;
    return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string_view StatusKey(fit::FitStatus status) {
    switch (status) {
    case fit::FitStatus::FITS: return "fits";
    case fit::FitStatus::NO_ROOM: return "no_room";
    case fit::FitStatus::NO_LENGTH: return "no_length";
    case fit::FitStatus::NO_TARGET: return "no_target";
    }
    return {};
}

}  // namespace

std::string FitSectionJson(CFieldWindow& window) {
    const std::string targetText = window.ReadFieldText(kTargetTextId);
    const std::string containerText = window.ReadFieldText(kContainerTextId);
    const std::string marginText = window.ReadFieldText(kMarginTextId);

    // The section's texts are read as quorvel-cli reads --target, --container
    // and --margin; what it refuses the section names instead of a plan.
    std::vector<std::string> errors;
    std::optional<double> targetBytes;
    if (!IsBlank(targetText)) {
        targetBytes = fit::ParseTargetSize(targetText);
        if (!targetBytes)
            errors.push_back("Target: " + Quoted(targetText) +
                             " is not a size above 0; a number, MB as the dialog's, or with one of " +
                             std::string(fit::kTargetUnits));
    }
    const fit::ContainerProfile* profile = fit::FindContainerProfile(containerText);
    if (!profile) errors.push_back("Container: unknown profile " + Quoted(containerText) + "; one of " + fit::ContainerProfileNames());
    const std::optional<double> margin = fit::ParseMarginPercent(marginText);
    if (!margin) errors.push_back("Margin: " + Quoted(marginText) + " is not a percentage from 0 to 50");

    std::string out = "{\"ok\":";
    if (!errors.empty()) {
        out += "false";
        AppendJsonList(out, "errors", errors);
        out += '}';
        return out;
    }
    out += "true";

    const FieldTexts texts = ReadFieldTexts(window);
    const fit::FieldTextViews views = ViewsOf(texts);
    const fit::FitFigures figures = fit::ReadFitFigures(views, targetBytes);
    const fit::FitResult result = fit::PlanFit(figures, *profile, *margin);

    AppendJsonMember(out, "heading",
                     "Fit in " + std::string(profile->name) + " (" + std::string(profile->encoders) + "), margin " +
                         fit::ShortestDecimal(result.marginPercent) + " %:");
    AppendJsonMember(out, "status", StatusKey(result.status));
    AppendJsonList(out, "budget", fit::BudgetLines(result, *profile, figures.targetGiven));
    AppendJsonMember(out, "rate", fit::RateLine(result));
    AppendJsonMember(out, "plan", fit::PlanLine(result, *profile));
    AppendJsonList(out, "notes", fit::FigureNotes(views, figures.targetGiven));

    const std::string input = window.ReadFieldText(kInputNameTextId);
    const std::string output = window.ReadFieldText(kOutputNameTextId);
    std::array<std::string, 2> commands;
    if (!input.empty() && !output.empty()) commands = fit::FfmpegCommands(result, *profile, input, output);
    AppendJsonList(out, "ffmpeg", commands);
    if (commands[0].empty())
        AppendJsonMember(out, "commandsNote",
                         result.status != fit::FitStatus::FITS ? "No commands: the plan does not fit."
                                                               : "The commands need an input and an output name.");
    out += '}';
    return out;
}

double FramesForLength(CFieldWindow& window, double seconds) {
    const FieldTexts texts = ReadFieldTexts(window);
    return std::round(seconds * fit::ReadFitFigures(ViewsOf(texts), std::nullopt).framesPerSecond);
}

}  // namespace quorvel::web
