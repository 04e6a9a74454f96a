#include "fit/FitPlan.h"

#include <charconv>
#include <cmath>

#include "core/Conversions.h"
#include "core/FieldIds.h"

namespace quorvel::fit {

namespace {

// Far beyond any file, yet far from int64 overflow when a few shares are
// added or taken away.
constexpr double kSaturation = 0x1p60;

std::int64_t Saturated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= kSaturation) return static_cast<std::int64_t>(kSaturation);
    if (value <= -kSaturation) return -static_cast<std::int64_t>(kSaturation);
    return static_cast<std::int64_t>(value);
}
std::int64_t Up(double value) { return Saturated(std::ceil(value)); }
std::int64_t Down(double value) { return Saturated(std::floor(value)); }

std::string_view TextOf(const FieldTextViews& texts, int id) { return texts[*FieldIndex(id)]; }

// The byte count as the core writes it: a 64-bit integer and " Bytes".
std::int64_t ReadByteCount(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

FitFigures ReadFitFigures(const FieldTextViews& texts, std::optional<double> targetBytes) {
    FitFigures figures{};
    figures.frames = ParseLong(TextOf(texts, IDC_FRAMES));
    if (figures.frames == 0) figures.frames = 1;
    figures.framesPerSecond = ParseReal(TextOf(texts, IDC_FPS));
    if (figures.framesPerSecond == 0.0) figures.framesPerSecond = 1.0;
    figures.audioKbit = ParseLong(TextOf(texts, IDC_AUDIO_KBIT));
    figures.dialogBytes = ReadByteCount(TextOf(texts, IDC_BYTES));
    figures.targetGiven = targetBytes.has_value();
    figures.targetBytes = targetBytes ? *targetBytes : ParseReal(TextOf(texts, IDC_DISKSPACE)) * 1048576.0;
    return figures;
}

FitResult PlanFit(const FitFigures& figures, const ContainerProfile& profile, double marginPercent) {
    const ContainerOverhead& overhead = profile.overhead;
    FitResult result{};
    result.marginPercent = marginPercent;
    result.seconds = static_cast<double>(figures.frames) / figures.framesPerSecond;
    result.targetBytes = Down(figures.targetBytes);

    // Negative rates flow through the dialog's arithmetic; a command cannot
    // take one, so a rate of 0 or below means no sound at all.
    result.plannedAudioBitsPerSecond = figures.audioKbit > 0 ? std::int64_t{figures.audioKbit} * 1024 : 0;
    result.audioBitsPerSecond = EncoderAudioRate(profile, result.plannedAudioBitsPerSecond);

    const bool hasLength = result.seconds > 0.0 && std::isfinite(result.seconds);
    const bool hasTarget = figures.targetBytes >= 1.0 && figures.targetBytes <= 0x1p53;  // NaN fails too
    const double seconds = hasLength ? result.seconds : 0.0;

    const double nominalAudioBytes = static_cast<double>(result.audioBitsPerSecond) * seconds / 8.0;
    const double audioExcessBytes = nominalAudioBytes * overhead.audioExcessPercent / 100.0;
    result.audioPackets =
        result.audioBitsPerSecond > 0 ? Up(seconds * kAudioSampleRate / profile.samplesPerAudioFrame) : 0;
    result.audioBytes = Up(nominalAudioBytes + audioExcessBytes);
    result.overheadBytes = Up(overhead.fixedBytes + overhead.bytesPerVideoFrame * figures.frames +
                              overhead.bytesPerAudioPacket * static_cast<double>(result.audioPackets) +
                              overhead.bytesPerSecond * seconds);
    result.marginBytes = Up(static_cast<double>(result.targetBytes) * marginPercent / 100.0);
    result.videoBytes = result.targetBytes - result.audioBytes - result.overheadBytes - result.marginBytes;
    // The dialog's rate, asked of the encoder, comes out at the encoder's rate too.
    const double encoderRateBytes =
        static_cast<double>(result.audioBitsPerSecond - result.plannedAudioBitsPerSecond) * seconds / 8.0;
    result.planBytes = Up(static_cast<double>(figures.dialogBytes) + static_cast<double>(result.overheadBytes) +
                          std::ceil(audioExcessBytes + encoderRateBytes));
    result.planOverBytes = result.planBytes - result.targetBytes;

    if (!hasLength) {
        result.status = FitStatus::NO_LENGTH;
        return result;
    }
    if (!hasTarget) {
        result.status = FitStatus::NO_TARGET;
        return result;
    }
    const double videoBitsPerSecond = std::floor(static_cast<double>(result.videoBytes) * 8.0 / seconds);
    if (videoBitsPerSecond < 1.0) {
        result.status = FitStatus::NO_ROOM;
        result.missingBytes = Up(seconds / 8.0 - static_cast<double>(result.videoBytes));
        return result;
    }
    result.status = FitStatus::FITS;
    result.videoBitsPerSecond = Down(videoBitsPerSecond);
    return result;
}

}  // namespace quorvel::fit
