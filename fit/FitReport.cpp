#include "fit/FitReport.h"

#include <cmath>
#include <cstdint>

#include "core/DecimalText.h"
#include "core/Units.h"

#include "fit/TargetSize.h"

namespace quorvel::fit {

namespace {

std::string Fixed(double value, int decimals) {
    return FixedDecimalText(value, decimals);
}

std::string Bytes(std::int64_t value) {
    return IntegerText(value) + " bytes";
}

std::string BitRate(std::int64_t value) {
    return IntegerText(value) + " bit/s";
}

constexpr std::string_view kNoLength = "the clip has no length";

std::string TargetLine(const FitResult& result, bool targetGiven) {
    if (result.hasTarget)
        return "Target:     " + Bytes(result.targetBytes) +
               (targetGiven ? " (as given)" : " (the dialog's disk space)");
    const std::string whose = targetGiven ? "the target given" : "the dialog's disk space";
    if (result.targetAboveLargest)
        return "Target:     none (" + whose + " is above the largest, " +
               Bytes(static_cast<std::int64_t>(kLargestTargetBytes)) + ")";
    return "Target:     none (" + whose + " is no size to fill)";
}

std::string VideoLine(const FitResult& result) {
    if (!result.hasLength) return "Video:      none (" + std::string(kNoLength) + ")";
    if (!result.hasTarget) return "Video:      none (there is no target)";
    if (result.videoBytes >= 0) return "Video:      " + Bytes(result.videoBytes);
    return "Video:      0 bytes (the shares above take " + Bytes(-result.videoBytes) +
           " more than the target)";
}

}  // namespace

std::array<std::string, 5> BudgetLines(const FitResult& result, const ContainerProfile& profile,
                                       bool targetGiven) {
    const ContainerOverhead& overhead = profile.overhead;
    std::array<std::string, 5> lines;
    lines[0] = TargetLine(result, targetGiven);
    const std::string streams =
        result.audioStreams > 1 ? IntegerText(result.audioStreams) + " streams" : std::string("the stream");
    if (result.audioMode == AudioMode::NONE) {
        lines[1] = "Audio:      -0 bytes (no sound)";
    } else if (!result.hasLength) {
        lines[1] = "Audio:      none (" + std::string(kNoLength) + ")";
    } else if (result.audioMode == AudioMode::COPY) {
        lines[1] = "Audio:      -" + Bytes(result.audioBytes) + " (" + streams + " copied: " +
                   (result.audioBytesFromRate ? "the source's rate for " + Fixed(result.seconds, 3) + " s"
                                              : std::string("the source's packets")) +
                   ")";
    } else {
        lines[1] = "Audio:      -" + Bytes(result.audioBytes) + " (" +
                   (result.audioStreams > 1 ? streams + " of " : std::string()) +
                   BitRate(result.audioBitsPerSecond) + " for " + Fixed(result.seconds, 3) + " s, and " +
                   ShortestDecimalText(overhead.audioExcessPercent) + " % the encoder writes above its rate)";
    }
    if (result.hasLength) {
        lines[2] = "Container:  -" + Bytes(result.overheadBytes) + " (" + std::string(profile.key) + ": " +
                   IntegerText(result.audioPackets) + " audio packets and the video frames)";
    } else {
        lines[2] = "Container:  none (" + std::string(kNoLength) + ")";
    }
    const std::string share = ShortestFixedDecimalText(result.marginPercent) + " % of the target";
    lines[3] = result.hasTarget ? "Margin:     -" + Bytes(result.marginBytes) + " (" + share + ")"
                                : "Margin:     none (" + share + ", and there is none)";
    lines[4] = VideoLine(result);
    return lines;
}

std::string RateLine(const FitResult& result, const ContainerProfile& profile) {
    switch (result.status) {
        case FitStatus::FITS: {
            // Our k is 1024; ffmpeg's is 1000, so the commands give plain bits.
            const double kbit = static_cast<double>(result.videoBitsPerSecond) / kBitsPerKilobit;
            // The browser encodes in one pass, at a constant rate, checked and redone.
            const std::string_view encode = profile.maker == ProfileMaker::BROWSER
                                                ? "for this browser's constant-rate encode"
                                                : "for a two-pass encode";
            return "Video rate: " + BitRate(result.videoBitsPerSecond) + " (" + Fixed(std::floor(kbit), 0) +
                   " kbit/s), " + std::string(encode);
        }
        case FitStatus::NO_ROOM:
            return "Does not fit: the target lacks " + Bytes(result.missingBytes) +
                   " for audio, container and margin and any video";
        case FitStatus::NO_LENGTH:
            return "Does not fit: " + std::string(kNoLength) + " (frames / frames per second)";
        case FitStatus::NO_TARGET:
            return "Does not fit: there is no size to fill; give a target";
        case FitStatus::RATE_OUT_OF_RANGE: {
            const bool video = result.rateLimit == RateLimit::VIDEO_BELOW_LOWEST ||
                               result.rateLimit == RateLimit::VIDEO_ABOVE_HIGHEST;
            const bool below = result.rateLimit == RateLimit::VIDEO_BELOW_LOWEST ||
                               result.rateLimit == RateLimit::AUDIO_BELOW_LOWEST;
            std::string line = "Does not fit: ";
            line += video ? profile.video.encoder : profile.audio.encoder;
            line += below ? " needs " : " takes ";
            line += BitRate(result.limitBitsPerSecond);
            line += video ? " of video" : " of sound";
            line += below ? " at least" : " at most";
            if (!video) {
                line += "; the audio rate is ";
                line += BitRate(result.audioBitsPerSecond);
            } else if (below) {
                line += " at this frame rate; the target leaves ";
                line += BitRate(result.leftVideoBitsPerSecond);
                line += " and lacks ";
                line += Bytes(result.missingBytes);
                line += " for it";
            } else {
                line += "; the target leaves more";
            }
            return line;
        }
    }
    return {};
}

std::string GroupedDigits(std::int64_t value) {
    const std::string digits = IntegerText(value);
    const std::size_t sign = digits.starts_with('-') ? 1 : 0;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > sign && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string PictureLine(const FitResult& result, double framesPerSecond) {
    if (result.status != FitStatus::FITS || result.width <= 0 || !std::isfinite(result.bitsPerPixel))
        return {};
    return "Picture:    " + IntegerText(result.width) + "x" + IntegerText(result.height) + " at " +
           ShortestFixedDecimalText(framesPerSecond) + " fps: " + Fixed(result.bitsPerPixel, 3) +
           " bits per pixel and frame";
}

std::vector<std::string> SourceNotes(const FitResult& result, const PassSettings& passes,
                                     const SourceFacts* source) {
    std::vector<std::string> notes;
    if (source != nullptr && source->headerSeconds && source->videoSeconds)
        notes.push_back("The source's header gives its video " + Fixed(*source->headerSeconds, 2) +
                        " s, its packets span " + Fixed(*source->videoSeconds, 2) +
                        " s: the packets are taken");
    if (passes.endSeconds)
        notes.push_back(
            "The source's sound runs on past its video: pass 2 ends the file with the video, at " +
            Fixed(*passes.endSeconds, 2) + " s (-t), and the sound is budgeted for that");
    if (passes.constantFramesPerSecond)
        notes.push_back("The source's frame rate varies: both passes encode its frames at their average, " +
                        Fixed(*passes.constantFramesPerSecond, 3) + " fps, " +
                        IntegerText(passes.constantRateFrames) + " frames as budgeted");
    if (result.status == FitStatus::FITS && result.videoCappedBySource)
        notes.push_back("The source's video is " + GroupedDigits(result.sourceVideoBitsPerSecond) +
                        " bit/s: the file will be about " + GroupedDigits(result.cappedFileBytes) +
                        " bytes, under the target");
    if (result.audioMode == AudioMode::COPY && result.audioBytesFromRate)
        notes.push_back(
            "The copied sound is budgeted at the source's bit rate times the length: its packets were not "
            "counted");
    if (passes.scaleHeight > 0 && passes.scaleWidth <= 0)
        notes.push_back("The picture's shape is not known: ffmpeg picks the width for " +
                        IntegerText(passes.scaleHeight) + " lines from the stored shape");
    return notes;
}

std::string AudioRateNote(const FitResult& result, const ContainerProfile& profile) {
    if (result.audioBitsPerSecond == result.plannedAudioBitsPerSecond) return {};
    std::string rule;
    switch (profile.audio.rateRule) {
        case AudioRateRule::AS_GIVEN:
            return {};
        case AudioRateRule::MP3_STANDARD_RATE:
            rule = "the nearest standard MP3 rate";
            break;
    }
    return "Audio (kBIT): " + IntegerText(result.plannedAudioBitsPerSecond / kBitsPerKilobit) + " kbit/s (" +
           BitRate(result.plannedAudioBitsPerSecond) + ") comes out at " +
           BitRate(result.audioBitsPerSecond) + ", " + rule + ", which the fit budgets and passes";
}

std::string PlanLine(const std::optional<ContainerPlan>& plan, const FitResult& result,
                     const ContainerProfile& profile) {
    std::string line = "The dialog's plan in " + std::string(profile.key) + ": ";
    if (!result.hasLength) return line + "none (" + std::string(kNoLength) + ")";
    if (!plan) return line + "none (the dialog's byte count comes to less than 0 bytes in it)";
    line += Bytes(plan->bytes) + ", ";
    if (!result.hasTarget) return line + "and there is no target to hold it to";
    const std::int64_t over = plan->overBytes;
    const double share = static_cast<double>(over) * 100.0 / static_cast<double>(result.targetBytes);
    if (over > 0)
        line += Bytes(over) + " (" + Fixed(share, 2) + " %) over the target";
    else if (over < 0)
        line += Bytes(-over) + " (" + Fixed(-share, 2) + " %) under the target";
    else
        line += "exactly the target";
    return line;
}

}  // namespace quorvel::fit
