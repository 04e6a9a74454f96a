#include "cli/FitLayout.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "cli/JsonString.h"
#include "fit/FfmpegCommands.h"
#include "fit/FigureNotes.h"
#include "fit/FitReport.h"

namespace quorvel::cli {

namespace {

// JSON has no infinity or NaN: those are null.
using fit::Decimal;

std::string JsonNumber(double value) { return std::isfinite(value) ? fit::ShortestDecimal(value) : "null"; }

std::string_view StatusKey(fit::FitStatus status) {
    switch (status) {
    case fit::FitStatus::FITS: return "fits";
    case fit::FitStatus::NO_ROOM: return "no_room";
    case fit::FitStatus::NO_LENGTH: return "no_length";
    case fit::FitStatus::NO_TARGET: return "no_target";
    }
    return {};
}

template <typename Strings>
void AppendJsonList(std::string& out, const Strings& strings) {
    out += '[';
    bool first = true;
    for (const std::string& text : strings) {
        if (text.empty()) continue;
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, text);
    }
    out += ']';
}

}  // namespace

FitBlock MakeFitBlock(const FieldTexts& texts, const FitOptions& options) {
    fit::FieldTextViews views;
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    FitBlock block{};
    block.profile = options.profile ? options.profile : &fit::kDefaultContainerProfile;
    const fit::FitFigures figures = fit::ReadFitFigures(views, options.targetBytes);
    block.targetGiven = figures.targetGiven;
    block.result = fit::PlanFit(figures, *block.profile, options.marginPercent);
    block.notes = fit::FigureNotes(views, figures.targetGiven);
    if (std::string note = fit::AudioRateNote(block.result, *block.profile); !note.empty())
        block.notes.push_back(std::move(note));
    if (options.commands)
        block.commands = fit::FfmpegCommands(block.result, *block.profile, options.input, options.output);
    return block;
}

std::string FormatFitText(const FitBlock& block) {
    const fit::FitResult& result = block.result;
    std::string out = "\nFit in " + std::string(block.profile->name) + " (" + std::string(block.profile->encoders) +
                      "), margin " + fit::ShortestDecimal(result.marginPercent) + " %:\n";
    for (const std::string& line : fit::BudgetLines(result, *block.profile, block.targetGiven))
        out += "  " + line + "\n";
    out += "  " + fit::RateLine(result) + "\n";
    out += "  " + fit::PlanLine(result, *block.profile) + "\n";
    if (!block.notes.empty()) {
        out += "Notes on the figures:\n";
        for (const std::string& note : block.notes) out += "  " + note + "\n";
    }
    if (!block.commands[0].empty()) {
        out += "ffmpeg, two passes:\n";
        for (const std::string& command : block.commands) out += "  " + command + "\n";
    }
    return out;
}

std::string FormatFitJsonMember(const FitBlock& block) {
    const fit::FitResult& result = block.result;
    std::string out = "\"fit\":{\"container\":";
    AppendJsonString(out, block.profile->name);
    out += ",\"status\":\"" + std::string(StatusKey(result.status)) + "\"";
    out += ",\"target_bytes\":" + Decimal(result.targetBytes);
    out += std::string(",\"target_given\":") + (block.targetGiven ? "true" : "false");
    out += ",\"seconds\":" + JsonNumber(result.seconds);
    out += ",\"audio_bps\":" + Decimal(result.audioBitsPerSecond);
    out += ",\"audio_packets\":" + Decimal(result.audioPackets);
    out += ",\"audio_bytes\":" + Decimal(result.audioBytes);
    out += ",\"overhead_bytes\":" + Decimal(result.overheadBytes);
    out += ",\"margin\":" + JsonNumber(result.marginPercent);
    out += ",\"margin_bytes\":" + Decimal(result.marginBytes);
    out += ",\"video_bytes\":" + Decimal(result.videoBytes);
    out += ",\"video_bps\":" + Decimal(result.videoBitsPerSecond);
    out += ",\"missing_bytes\":" + Decimal(result.missingBytes);
    out += ",\"plan_bytes\":" + Decimal(result.planBytes);
    out += ",\"plan_over_bytes\":" + Decimal(result.planOverBytes);
    out += ",\"budget\":";
    AppendJsonList(out, fit::BudgetLines(result, *block.profile, block.targetGiven));
    out += ",\"rate\":";
    AppendJsonString(out, fit::RateLine(result));
    out += ",\"plan\":";
    AppendJsonString(out, fit::PlanLine(result, *block.profile));
    out += ",\"notes\":";
    AppendJsonList(out, block.notes);
    out += ",\"ffmpeg\":";
    AppendJsonList(out, block.commands);
    out += '}';
    return out;
}

}  // namespace quorvel::cli
