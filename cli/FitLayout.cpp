#include "cli/FitLayout.h"

#include <cmath>

#include "core/DecimalText.h"

#include "cli/JsonString.h"

namespace quorvel::cli {

namespace {

// JSON has no infinity or NaN: those are null.
std::string JsonNumber(double value) { return std::isfinite(value) ? ShortestDecimalText(value) : "null"; }

std::string Decimal(std::int64_t value) { return IntegerText(value); }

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

fit::FitBlock MakeFitBlock(const FieldTexts& texts, const FitOptions& options) {
    const fit::ContainerProfile* profile = options.profile ? options.profile : &fit::kDefaultContainerProfile;
    return fit::MakeFitBlock(texts, {options.targetBytes, profile, options.marginPercent, options.commands,
                                     options.input, options.output});
}

std::string FormatFitText(const fit::FitBlock& block) {
    std::string out = "\n" + block.heading + "\n";
    for (const std::string& line : block.budget) out += "  " + line + "\n";
    out += "  " + block.rate + "\n";
    out += "  " + block.plan + "\n";
    if (!block.notes.empty()) {
        out += "Notes on the figures:\n";
        for (const std::string& note : block.notes) out += "  " + note + "\n";
    }
    if (block.commands) {
        out += "ffmpeg, two passes:\n";
        for (const std::string& command : *block.commands) out += "  " + command + "\n";
    }
    return out;
}

std::string FormatFitJsonMember(const fit::FitBlock& block) {
    const fit::FitResult& result = block.result;
    std::string out = "\"fit\":{\"container\":";
    AppendJsonString(out, block.profile->key);
    out += ",\"status\":\"" + std::string(fit::StatusKey(result.status)) + "\"";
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
    out += ",\"plan_bytes\":" + (block.containerPlan ? Decimal(block.containerPlan->bytes) : "null");
    out += ",\"plan_over_bytes\":" + (block.containerPlan ? Decimal(block.containerPlan->overBytes) : "null");
    out += ",\"budget\":";
    AppendJsonList(out, block.budget);
    out += ",\"rate\":";
    AppendJsonString(out, block.rate);
    out += ",\"plan\":";
    AppendJsonString(out, block.plan);
    out += ",\"notes\":";
    AppendJsonList(out, block.notes);
    out += ",\"ffmpeg\":";
    AppendJsonList(out, block.commands.value_or(std::array<std::string, 2>{}));
    out += '}';
    return out;
}

}  // namespace quorvel::cli
