/*
 * Builds the JSON block for the fit section from the window's fields. It first reads the target,
 * container and margin texts and collects one error per refused text. If there is any error it
 * returns only those errors. Otherwise it makes a fit block from every field's text and writes the
 * block's parts as members after "ok":true. FramesForLength uses the same field texts to turn a
 * length in seconds into a frame count.
 */
#include "web/FitSection.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Conversions.h"
#include "core/Fields.h"

#include "fit/ContainerProfile.h"
#include "fit/FitBlock.h"
#include "fit/FitPlan.h"
#include "fit/TargetSize.h"

#include "web/JsonText.h"

namespace quorvel::web {

namespace {

FieldTexts ReadFieldTexts(CFieldWindow& window) {
    FieldTexts texts;
    // Reads the fields in kFields' order, so texts[i] is always the text of kFields[i].
    for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = window.ReadFieldText(kFields[i].id);
    return texts;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string FitSectionJson(CFieldWindow& window) {
    const std::string targetText = window.ReadFieldText(kTargetTextId);
    const std::string containerText = window.ReadFieldText(kContainerTextId);
    const std::string marginText = window.ReadFieldText(kMarginTextId);

    // The section's texts are read as quorvel-cli reads --target, --container
    // and --margin; what it refuses the section names instead of a plan.
    std::vector<std::string> errors;
    std::optional<double> targetBytes;
    // A blank target is not an error: targetBytes stays empty and is passed to MakeFitBlock that
    // way.
    if (!IsBlank(targetText)) {
        targetBytes = fit::ParseTargetSize(targetText);
        if (!targetBytes)
            errors.push_back("Target: " + Quoted(targetText) + " " + std::string(fit::TargetRefusal(targetText)));
    }
    const fit::ContainerProfile* profile = fit::FindContainerProfile(containerText);
    if (!profile) errors.push_back("Container: unknown profile " + Quoted(containerText) + "; one of " + fit::ContainerProfileNames());
    const std::optional<double> margin = fit::ParseMarginPercent(marginText);
    if (!margin) errors.push_back("Margin: " + Quoted(marginText) + " " + std::string(fit::kMarginRefusal));

    std::string out = "{\"ok\":";
    // All three checks run before this point, so each refused text has its own entry. For example,
    // a bad target and an unknown container give two errors and no plan.
    if (!errors.empty()) {
        out += "false";
        AppendJsonList(out, "errors", errors);
        out += '}';
        return out;
    }
    out += "true";

    const std::string input = window.ReadFieldText(kInputNameTextId);
    const std::string output = window.ReadFieldText(kOutputNameTextId);
    const fit::FitBlock block = fit::MakeFitBlock(
        ReadFieldTexts(window), {targetBytes, profile, *margin, !input.empty() && !output.empty(), input, output});
    AppendJsonMember(out, "heading", block.heading);
    AppendJsonMember(out, "status", fit::StatusKey(block.result.status));
    AppendJsonList(out, "budget", block.budget);
    AppendJsonMember(out, "rate", block.rate);
    AppendJsonMember(out, "plan", block.plan);
    AppendJsonList(out, "notes", block.notes);
    // With no commands, two empty strings are passed, and AppendJsonList drops empty texts, so
    // this writes "ffmpeg":[].
    AppendJsonList(out, "ffmpeg", block.commands.value_or(std::array<std::string, 2>{}));
    if (!block.commands)
        AppendJsonMember(out, "commandsNote",
                         block.result.status != fit::FitStatus::FITS ? "No commands: the plan does not fit."
                                                                     : "The commands need an input and an output name.");
    out += '}';
    return out;
}

double FramesForLength(CFieldWindow& window, double seconds) {
    // The frame rate is read from the fields with no target. For example, 10 seconds at 29.97 fps
    // gives 299.7, which rounds to 300.
    return std::round(seconds * fit::ReadFitFigures(ViewsOf(ReadFieldTexts(window)), std::nullopt).framesPerSecond);
}

}  // namespace quorvel::web
