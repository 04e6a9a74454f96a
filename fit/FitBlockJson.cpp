#include "fit/FitBlockJson.h"

#include <cmath>
#include <cstdint>
#include <optional>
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

template <typename T>
std::string Optional(const std::optional<T>& value) {
    return value ? Number(*value) : "null";
}

std::string_view OriginKey(VideoBitRateOrigin origin) {
    switch (origin) {
        case VideoBitRateOrigin::UNKNOWN:
            return "unknown";
        case VideoBitRateOrigin::PACKETS:
            return "packets";
        case VideoBitRateOrigin::STREAM:
            return "stream";
        case VideoBitRateOrigin::FILE_LESS_AUDIO:
            return "file_less_audio";
    }
    return {};
}

std::string_view FrameRateKey(FrameRateKind kind) {
    switch (kind) {
        case FrameRateKind::UNKNOWN:
            return "unknown";
        case FrameRateKind::CONSTANT:
            return "constant";
        case FrameRateKind::VARIABLE:
            return "variable";
    }
    return {};
}

}  // namespace

// {"best":H,"seconds":S,"candidates":[{"height","width","ssim"}]}.
std::string MeasuredHeightsJson(const MeasuredHeights& measured) {
    std::string out = "{\"best\":" + Number(measured.best.height);
    AppendJsonValueMember(out, "seconds", Number(measured.seconds));
    out += ",\"candidates\":[";
    for (std::size_t i = 0; i < measured.candidates.size(); ++i) {
        const HeightScore& candidate = measured.candidates[i];
        if (i > 0) out += ',';
        out += "{\"height\":" + Number(candidate.height);
        AppendJsonValueMember(out, "width", Number(candidate.width));
        AppendJsonValueMember(out, "ssim", Number(candidate.ssim));
        out += '}';
    }
    return out + "]}";
}

std::string SourceJson(const SourceFacts& source, JsonEscaping escaping) {
    std::string out = "{\"width\":" + Optional(source.width);
    AppendJsonValueMember(out, "height", Optional(source.height));
    AppendJsonValueMember(out, "display_aspect", Optional(source.displayAspect));
    AppendJsonValueMember(out, "video_bps", Optional(source.videoBitRate));
    AppendJsonMember(out, "video_bps_from", OriginKey(source.videoBitRateOrigin), escaping);
    AppendJsonMember(out, "frame_rate", FrameRateKey(source.frameRate), escaping);
    AppendJsonValueMember(out, "average_fps", Optional(source.averageFramesPerSecond));
    AppendJsonValueMember(out, "frames", Optional(source.storedFrames));
    std::string audio = "[";
    for (const AudioStreamFacts& stream : source.audio) {
        if (audio.size() > 1) audio += ',';
        audio += "{\"index\":" + Optional(stream.index);
        AppendJsonMemberName(audio, "codec");
        if (stream.codec.empty())
            audio += "null";
        else
            AppendJsonString(audio, stream.codec, escaping);
        AppendJsonValueMember(audio, "sample_rate", Optional(stream.sampleRate));
        AppendJsonValueMember(audio, "channels", Optional(stream.channels));
        AppendJsonValueMember(audio, "bps", Optional(stream.bitRate));
        AppendJsonValueMember(audio, "packet_bytes", Optional(stream.packetBytes));
        AppendJsonValueMember(audio, "packets", Optional(stream.packets));
        audio += '}';
    }
    audio += ']';
    AppendJsonValueMember(out, "audio", audio);
    out += '}';
    return out;
}

std::string ClipPartJson(const ClipPart& part) {
    return "{\"from\":" + Number(part.fromSeconds) + ",\"to\":" + Number(part.toSeconds) +
           ",\"first_frame\":" + Number(part.firstFrame) + ",\"frames\":" + Number(part.frames) + "}";
}

std::string_view AudioModeKey(AudioMode mode) {
    switch (mode) {
        case AudioMode::ENCODE:
            return "encode";
        case AudioMode::COPY:
            return "copy";
        case AudioMode::NONE:
            return "none";
    }
    return {};
}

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
    AppendJsonValueMember(out, "part", block.part ? ClipPartJson(*block.part) : "null");
    AppendJsonListMember(out, "notes", block.notes, escaping);
    AppendJsonListMember(
        out, "ffmpeg",
        block.commands ? std::span<const std::string>(*block.commands) : std::span<const std::string>(),
        escaping);
    AppendJsonValueMember(out, "source", block.source ? SourceJson(*block.source, escaping) : "null");
    AppendJsonValueMember(out, "height", result.height > 0 ? Number(result.height) : "null");
    AppendJsonValueMember(out, "bits_per_pixel", Number(result.bitsPerPixel));
    AppendJsonValueMember(out, "height_measured",
                          block.measuredHeights ? MeasuredHeightsJson(*block.measuredHeights) : "null");
    AppendJsonMember(out, "audio_mode", AudioModeKey(result.audioMode), escaping);
    out += '}';
    return out;
}

}  // namespace quorvel::fit
