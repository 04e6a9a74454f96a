#include "fit/FitBlockJson.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/DecimalText.h"

namespace quorvel::fit {

namespace {

std::string Number(std::int64_t value) {
    return IntegerText(value);
}

std::string Number(double value) {
    return std::isfinite(value) ? ShortestDecimalText(value) : "null";
}

}  // namespace

std::string_view StatusKey(FitStatus status) {
    switch (status) {
        case FitStatus::FITS:
            return "fits";
        case FitStatus::NO_ROOM:
            return "no_room";
        case FitStatus::NO_LENGTH:
            return "no_length";
        case FitStatus::NO_TARGET:
            return "no_target";
        case FitStatus::RATE_OUT_OF_RANGE:
            return "rate_out_of_range";
    }
    return {};
}

std::string FitBlockJson(const FitBlock& block, JsonEscaping escaping) {
    const FitResult& result = block.result;
    std::string out = "{\"container\":";
    AppendJsonString(out, block.profile->key, escaping);
    AppendJsonMember(out, "status", StatusKey(result.status), escaping);
    AppendJsonValueMember(out, "target_bytes", Number(result.targetBytes));
    AppendJsonValueMember(out, "target_given", block.targetGiven ? "true" : "false");
    AppendJsonValueMember(out, "seconds", Number(result.seconds));
    AppendJsonValueMember(out, "audio_bps", Number(result.audioBitsPerSecond));
    AppendJsonValueMember(out, "audio_packets", Number(result.audioPackets));
    AppendJsonValueMember(out, "audio_bytes", Number(result.audioBytes));
    AppendJsonValueMember(out, "overhead_bytes", Number(result.overheadBytes));
    AppendJsonValueMember(out, "margin", Number(result.marginPercent));
    AppendJsonValueMember(out, "margin_bytes", Number(result.marginBytes));
    AppendJsonValueMember(out, "video_bytes", Number(result.videoBytes));
    AppendJsonValueMember(out, "video_bps", Number(result.videoBitsPerSecond));
    AppendJsonValueMember(out, "missing_bytes", Number(result.missingBytes));
    // No plan without a length: null, as JSON says "no figure".
    AppendJsonValueMember(out, "plan_bytes",
                          block.containerPlan ? Number(block.containerPlan->bytes) : "null");
    AppendJsonValueMember(out, "plan_over_bytes",
                          block.containerPlan ? Number(block.containerPlan->overBytes) : "null");
    AppendJsonListMember(out, "budget", block.budget, escaping);
    AppendJsonMember(out, "rate", block.rate, escaping);
    AppendJsonMember(out, "plan", block.plan, escaping);
    AppendJsonListMember(out, "notes", block.notes, escaping);
    AppendJsonListMember(
        out, "ffmpeg",
        block.commands ? std::span<const std::string>(*block.commands) : std::span<const std::string>(),
        escaping);
    out += '}';
    return out;
}

}  // namespace quorvel::fit
