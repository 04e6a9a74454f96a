#include "fit/FitPlan.h"

#include <cmath>

#include "core/ClipFigures.h"
#include "core/Conversions.h"
#include "core/Units.h"

#include "fit/AudioCodec.h"
#include "fit/TargetSize.h"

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
std::int64_t Up(double value) {
    return Saturated(std::ceil(value));
}
std::int64_t Down(double value) {
    return Saturated(std::floor(value));
}

// The sound's nominal bytes over the clip, at the rate the encoder writes.
double NominalAudioBytes(const FitResult& budget) {
    return static_cast<double>(budget.audioBitsPerSecond) * budget.seconds / 8.0;
}
double AudioExcessBytes(const FitResult& budget, const ContainerProfile& profile) {
    return NominalAudioBytes(budget) * profile.overhead.audioExcessPercent / 100.0;
}

// Which end of the profile's ranges a fitting plan passes, if any: the
// lowest against the rate the target leaves, the highest against the rate planned.
RateLimit RateOutOfRange(const FitResult& result, const ContainerProfile& profile, double framesPerSecond,
                         std::int64_t plannedVideoBitsPerSecond, std::int64_t& limit) {
    if (result.audioBitsPerSecond > 0) {
        if (result.audioBitsPerSecond < profile.audio.rates.lowestBitsPerSecond) {
            limit = profile.audio.rates.lowestBitsPerSecond;
            return RateLimit::AUDIO_BELOW_LOWEST;
        }
        if (result.audioBitsPerSecond > profile.audio.rates.highestBitsPerSecond) {
            limit = profile.audio.rates.highestBitsPerSecond;
            return RateLimit::AUDIO_ABOVE_HIGHEST;
        }
    }
    const std::int64_t lowest = LowestVideoBitsPerSecond(profile, framesPerSecond);
    if (result.leftVideoBitsPerSecond < lowest) {
        limit = lowest;
        return RateLimit::VIDEO_BELOW_LOWEST;
    }
    if (plannedVideoBitsPerSecond > profile.video.rates.highestBitsPerSecond) {
        limit = profile.video.rates.highestBitsPerSecond;
        return RateLimit::VIDEO_ABOVE_HIGHEST;
    }
    return RateLimit::NONE;
}

// A copied stream's bytes: its packets' sum, else its rate over the clip;
// whether they came of its rate.
// A stream that runs on past the video is cut at its end: its share of
// the packets, and one more, as the cut falls between two.
std::int64_t CopiedBytes(const AudioStreamFacts& stream, double seconds, bool& fromRate) {
    if (stream.packetBytes) {
        if (!AudioRunsPastVideo(stream, seconds) || !stream.packets || *stream.packets <= 0)
            return *stream.packetBytes;
        const auto bytes = static_cast<double>(*stream.packetBytes);
        return Up(bytes * seconds / *stream.seconds) + Up(bytes / static_cast<double>(*stream.packets));
    }
    fromRate = true;
    return stream.bitRate ? Up(static_cast<double>(*stream.bitRate) * seconds / 8.0) : 0;
}

std::int64_t CopiedPackets(const AudioStreamFacts& stream, double seconds) {
    if (stream.packets && AudioRunsPastVideo(stream, seconds))
        return Up(static_cast<double>(*stream.packets) * seconds / *stream.seconds) + 1;
    if (stream.packets) return *stream.packets;
    const std::optional<int> samples = SamplesPerCopiedPacket(stream.codec);
    if (samples && stream.sampleRate) return Up(seconds * static_cast<double>(*stream.sampleRate) / *samples);
    return Up(seconds * kCopiedPacketsPerSecondUnknown);
}

}  // namespace

std::optional<int> SamplesPerCopiedPacket(std::string_view codec) {
    return SamplesPerAudioFrame(codec);
}

FitFigures ReadFitFigures(const FieldTextViews& texts, std::optional<double> targetBytes) {
    const FieldFigures read = ReadFieldFigures(texts);
    FitFigures figures{};
    figures.frames = read.clip.frames;
    figures.framesPerSecond = read.clip.framesPerSec;
    figures.audioKbit = read.clip.audioKBit;
    figures.dialogBytes = read.bytes;
    figures.targetGiven = targetBytes.has_value();
    figures.targetBytes = targetBytes ? *targetBytes : read.clip.diskSpaceMB * kBytesPerMegabyte;
    return figures;
}

std::int64_t LowestVideoBitsPerSecond(const ContainerProfile& profile, double framesPerSecond) {
    const std::int64_t perFrame = Up(profile.video.rates.lowestBitsPerFrame * framesPerSecond);
    return perFrame > profile.video.rates.lowestBitsPerSecond ? perFrame
                                                              : profile.video.rates.lowestBitsPerSecond;
}

FitResult PlanFit(const FitFigures& figures, const ContainerProfile& profile, double marginPercent,
                  const FitSource& source) {
    const ContainerOverhead& overhead = profile.overhead;
    FitResult result{};
    result.marginPercent = marginPercent;
    result.seconds = static_cast<double>(figures.frames) / figures.framesPerSecond;
    result.bitsPerPixel = std::nan("");
    result.width = source.width > 0 && source.height > 0 ? source.width : 0;
    result.height = result.width > 0 ? source.height : 0;
    result.sourceVideoBitsPerSecond =
        source.videoBitsPerSecond && *source.videoBitsPerSecond > 0 ? *source.videoBitsPerSecond : 0;

    // Negative rates flow through the dialog's arithmetic; a command cannot
    // take one, so a rate of 0 or below means no sound at all.
    result.plannedAudioBitsPerSecond =
        figures.audioKbit > 0 ? std::int64_t{figures.audioKbit} * kBitsPerKilobit : 0;
    if (source.audioBitsPerSecond)
        result.plannedAudioBitsPerSecond = *source.audioBitsPerSecond > 0 ? *source.audioBitsPerSecond : 0;
    result.audioBitsPerSecond = EncoderAudioRate(profile, result.plannedAudioBitsPerSecond);
    result.audioMode = source.audio;
    if (result.audioMode == AudioMode::ENCODE &&
        (result.audioBitsPerSecond <= 0 || source.encodedAudioStreams <= 0))
        result.audioMode = AudioMode::NONE;
    if (result.audioMode == AudioMode::COPY && source.copiedAudio.empty()) result.audioMode = AudioMode::NONE;
    if (result.audioMode != AudioMode::ENCODE)
        result.plannedAudioBitsPerSecond = result.audioBitsPerSecond = 0;
    // Far more streams than a file holds would only overflow the shares.
    constexpr std::int64_t kMostAudioStreams = 1024;
    switch (result.audioMode) {
        case AudioMode::ENCODE:
            result.audioStreams = source.encodedAudioStreams < kMostAudioStreams ? source.encodedAudioStreams
                                                                                 : kMostAudioStreams;
            break;
        case AudioMode::COPY:
            result.audioStreams = static_cast<std::int64_t>(source.copiedAudio.size());
            break;
        case AudioMode::NONE:
            result.audioStreams = 0;
            break;
    }

    // Two negative figures make a positive length, of no clip.
    result.hasLength = figures.frames > 0 && figures.framesPerSecond > 0.0 && result.seconds > 0.0 &&
                       std::isfinite(result.seconds);
    result.hasTarget =
        figures.targetBytes >= 1.0 && figures.targetBytes <= kLargestTargetBytes;  // NaN fails too
    result.targetAboveLargest = figures.targetBytes > kLargestTargetBytes;

    if (result.hasLength) {
        if (result.audioMode == AudioMode::COPY) {
            for (const AudioStreamFacts& stream : source.copiedAudio) {
                result.audioBytes += CopiedBytes(stream, result.seconds, result.audioBytesFromRate);
                result.audioPackets += CopiedPackets(stream, result.seconds);
            }
        } else {
            // Each stream encoded alike.
            const double streams = static_cast<double>(result.audioStreams);
            const double nominalAudioBytes = NominalAudioBytes(result);
            result.audioPackets = result.audioBitsPerSecond > 0
                                      ? result.audioStreams * Up(result.seconds * profile.audio.sampleRate /
                                                                 profile.audio.samplesPerFrame)
                                      : 0;
            result.audioBytes = Up(streams * (nominalAudioBytes + AudioExcessBytes(result, profile)));
        }
        result.overheadBytes = Up(overhead.fixedBytes + overhead.bytesPerVideoFrame * figures.frames +
                                  overhead.bytesPerAudioPacket * static_cast<double>(result.audioPackets) +
                                  overhead.bytesPerSecond * result.seconds);
    }
    if (result.hasTarget) {
        result.targetBytes = Down(figures.targetBytes);
        result.marginBytes = Up(static_cast<double>(result.targetBytes) * marginPercent / 100.0);
    }
    if (!result.hasLength) {
        result.status = FitStatus::NO_LENGTH;
        return result;
    }
    if (!result.hasTarget) {
        result.status = FitStatus::NO_TARGET;
        return result;
    }
    result.subtitleBytes = source.subtitleBytes > 0 ? source.subtitleBytes : 0;
    result.videoBytes = result.targetBytes - result.audioBytes - result.overheadBytes - result.subtitleBytes -
                        result.marginBytes;
    const double videoBitsPerSecond =
        std::floor(static_cast<double>(result.videoBytes) * 8.0 / result.seconds);
    if (videoBitsPerSecond < 1.0) {
        result.status = FitStatus::NO_ROOM;
        result.missingBytes = Up(result.seconds / 8.0 - static_cast<double>(result.videoBytes));
        return result;
    }
    result.leftVideoBitsPerSecond = Down(videoBitsPerSecond);
    // Never more than the source's own rate, nor, for it, less than the
    // encoder's lowest.
    std::int64_t planned = result.leftVideoBitsPerSecond;
    if (result.sourceVideoBitsPerSecond > 0) {
        const std::int64_t lowest = LowestVideoBitsPerSecond(profile, figures.framesPerSecond);
        const std::int64_t cap =
            result.sourceVideoBitsPerSecond > lowest ? result.sourceVideoBitsPerSecond : lowest;
        if (cap < planned) {
            planned = cap;
            result.videoCappedBySource = true;
        }
    }
    result.rateLimit =
        RateOutOfRange(result, profile, figures.framesPerSecond, planned, result.limitBitsPerSecond);
    if (result.rateLimit != RateLimit::NONE) {
        result.status = FitStatus::RATE_OUT_OF_RANGE;
        result.videoCappedBySource = false;
        if (result.rateLimit == RateLimit::VIDEO_BELOW_LOWEST)
            result.missingBytes = Up(static_cast<double>(result.limitBitsPerSecond) * result.seconds / 8.0 -
                                     static_cast<double>(result.videoBytes));
        return result;
    }
    result.status = FitStatus::FITS;
    result.videoBitsPerSecond = planned;
    if (result.videoCappedBySource)
        result.cappedFileBytes = result.audioBytes + result.overheadBytes + result.subtitleBytes +
                                 Up(static_cast<double>(planned) * result.seconds / 8.0);
    if (result.width > 0)
        result.bitsPerPixel =
            static_cast<double>(planned) / (static_cast<double>(result.width) *
                                            static_cast<double>(result.height) * figures.framesPerSecond);
    return result;
}

std::optional<ContainerPlan> PlanInContainer(const FitFigures& figures, const ContainerProfile& profile,
                                             const FitResult& budget) {
    if (!budget.hasLength || figures.dialogBytes < 0) return std::nullopt;
    // The dialog's rate, asked of the encoder, comes out at the encoder's rate too.
    const double encoderRateBytes =
        static_cast<double>(budget.audioBitsPerSecond - budget.plannedAudioBitsPerSecond) * budget.seconds /
        8.0;
    ContainerPlan plan{};
    plan.bytes = Up(static_cast<double>(figures.dialogBytes) + static_cast<double>(budget.overheadBytes) +
                    std::ceil(AudioExcessBytes(budget, profile) + encoderRateBytes));
    if (plan.bytes < 0) return std::nullopt;  // LAME's rate below the dialog's takes more than it holds
    plan.overBytes = plan.bytes - budget.targetBytes;
    return plan;
}

}  // namespace quorvel::fit
