#include "fit/StarvedPlan.h"

#include <cmath>

#include "core/DecimalText.h"
#include "core/Units.h"

#include "fit/FitBlock.h"
#include "fit/HeightCandidates.h"
#include "fit/UsualAudioRates.h"

namespace quorvel::fit {

namespace {

bool PictureFed(const FitResult& plan, const ContainerProfile& profile) {
    return plan.status == FitStatus::FITS && std::isfinite(plan.bitsPerPixel) &&
           plan.bitsPerPixel >= profile.video.rates.lowestBitsPerPixel;
}

std::string Percent(double share) {
    return FixedDecimalText(share * 100.0, 0) + " %";
}

std::string Kbit(std::int64_t bitsPerSecond) {
    return ShortestDecimalText(static_cast<double>(bitsPerSecond) / 1000.0) + " kbit/s";
}

}  // namespace

std::optional<StarvedPlan> JudgeStarved(const FitFigures& figures, const ContainerProfile& profile,
                                        double marginPercent, const FitSource& planned,
                                        const FitResult& result, const SourceFacts* source) {
    if (!result.hasLength || !result.hasTarget) return std::nullopt;
    StarvedPlan starved;
    starved.bitsPerPixel = result.bitsPerPixel;
    starved.lowestBitsPerPixel = profile.video.rates.lowestBitsPerPixel;
    starved.audioShare = static_cast<double>(result.audioBytes) / static_cast<double>(result.targetBytes);
    starved.audioTakesMost = result.audioMode != AudioMode::NONE && starved.audioShare > kMostOfTarget;
    // A picture held at the source's own low rate is the source's, not the target's.
    starved.pictureStarved = result.status == FitStatus::FITS && !result.videoCappedBySource &&
                             std::isfinite(result.bitsPerPixel) &&
                             result.bitsPerPixel < starved.lowestBitsPerPixel;
    if (!starved.audioTakesMost && !starved.pictureStarved) return std::nullopt;

    // Less sound first: it leaves the picture the rest.
    FitSource eased = planned;
    if (result.audioMode != AudioMode::NONE && starved.audioShare > kAudioShareOfTarget) {
        const std::int64_t rate =
            ShareLeavingAudioRate(profile, result.seconds, result.targetBytes, result.audioStreams,
                                  SourceAudioBitsPerSecond(source));
        const double bytes = AudioBytesAtRate(profile, rate, result.seconds, result.audioStreams);
        if (rate > 0 && bytes < static_cast<double>(result.audioBytes)) {
            starved.suggestedAudioBitsPerSecond = rate;
            eased.audio = AudioMode::ENCODE;
            eased.encodedAudioStreams = result.audioStreams;
            eased.copiedAudio = {};
            eased.audioBitsPerSecond = rate;
        }
    }
    const FitResult easedPlan = PlanFit(figures, profile, marginPercent, eased);
    // A plan that does not fit says so itself; the warning only where less
    // sound is the way through.
    if (result.status != FitStatus::FITS && easedPlan.status != FitStatus::FITS) return std::nullopt;
    if (PictureFed(easedPlan, profile) || source == nullptr || !source->height || result.height <= 0)
        return starved;
    // Then fewer lines: the largest height below the plan's that is fed.
    starved.noHeightFeeds = true;
    for (const std::int64_t height : CandidateHeights(*source->height)) {
        if (height >= result.height) continue;
        FitSource scaled = eased;
        scaled.width = ScaledWidth(source, height);
        scaled.height = height;
        if (PictureFed(PlanFit(figures, profile, marginPercent, scaled), profile)) {
            starved.suggestedHeight = height;
            starved.noHeightFeeds = false;
            break;
        }
    }
    return starved;
}

std::string StarvedText(const StarvedPlan& starved, const ContainerProfile& profile, bool commandLine) {
    std::string text = "The target is too small for this clip: ";
    if (starved.audioTakesMost)
        text += starved.audioShare > 1.0 ? std::string("the sound alone takes more than it holds")
                                         : "the sound takes " + Percent(starved.audioShare) + " of it";
    if (starved.audioTakesMost && starved.pictureStarved) text += ", and ";
    // The command line's users read encoders' figures; the page's say what it means for the picture.
    if (starved.pictureStarved)
        text += commandLine
                    ? "the picture gets " + Percent(starved.bitsPerPixel / starved.lowestBitsPerPixel) +
                          " of the bits per pixel that " + std::string(profile.video.encoder) +
                          " needs to keep to its rate"
                    : "at this size the picture gets " +
                          Percent(starved.bitsPerPixel / starved.lowestBitsPerPixel) +
                          " of the least its encoder keeps to, so the file may come out blurred or "
                          "over the target";
    text += ".";
    std::string way;
    if (starved.suggestedAudioBitsPerSecond > 0)
        // The command line takes the dialog's kbit/s, of 1024 bit/s: the
        // whole count that stays at most the rate.
        way = "the sound at " + Kbit(starved.suggestedAudioBitsPerSecond) +
              (commandLine ? " (--audio-kbit " +
                                 IntegerText(starved.suggestedAudioBitsPerSecond / kBitsPerKilobit) + ")"
                           : "");
    if (starved.suggestedHeight > 0) {
        if (!way.empty()) way += " and ";
        way += commandLine ? "--height " + IntegerText(starved.suggestedHeight)
                           : IntegerText(starved.suggestedHeight) + " lines";
    }
    if (!way.empty()) text += " Try " + way + ".";
    if (starved.noHeightFeeds) text += " No height of the picture is enough: a larger target is.";
    return text;
}

std::string StarvedNote(const StarvedPlan& starved, const ContainerProfile& profile) {
    // The floor is a moving picture's: a plainer one (a screen, a slide) may
    // still keep to the rate, and no attempt over the target is ever kept.
    return StarvedText(starved, profile, true) +
           " An encode still runs: a plainer picture may keep to the rate, and a file over the target is "
           "never kept.";
}

}  // namespace quorvel::fit
