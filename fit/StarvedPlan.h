// Whether a plan leaves its picture too few bits to meet its rate, or its
// sound most of the target: found before any encode runs, with the way
// through (a lower audio rate, a lower height) that the hosts offer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"
#include "fit/SourceFacts.h"

namespace quorvel::fit {

// Sound above this share of the target leaves the picture the lesser part.
inline constexpr double kMostOfTarget = 0.5;

struct StarvedPlan {
    bool pictureStarved = false;  // bits per pixel below the encoder's floor
    bool audioTakesMost = false;  // the sound is more than kMostOfTarget of the target
    double audioShare = 0.0;      // of the target
    double bitsPerPixel = 0.0;    // NaN: the picture's size is not known
    double lowestBitsPerPixel = 0.0;
    // The usual rate that leaves the picture its share, where lower than
    // the sound planned; 0: keep the sound.
    std::int64_t suggestedAudioBitsPerSecond = 0;
    // The largest of the candidate heights at which the picture meets its
    // floor (with the suggested sound), where lower than the plan's; 0: none
    // needed, or none does (noHeightFeeds).
    std::int64_t suggestedHeight = 0;
    bool noHeightFeeds = false;
};

// None where the plan is fed, or where it does not fit and less sound
// would not make it fit (its rate line says why). planned: what the plan was made of; source:
// the video's facts, of which the candidate heights and their widths come.
std::optional<StarvedPlan> JudgeStarved(const FitFigures& figures, const ContainerProfile& profile,
                                        double marginPercent, const FitSource& planned,
                                        const FitResult& result, const SourceFacts* source);

// The finding in plain words, with the way through: for the command line
// in its options ("--audio-kbit 46", "--height 360"), else "360 lines".
std::string StarvedText(const StarvedPlan& starved, const ContainerProfile& profile, bool commandLine);

// The fit block's note: the finding in the command line's words, and why
// an encode of the plan still runs.
std::string StarvedNote(const StarvedPlan& starved, const ContainerProfile& profile);

}  // namespace quorvel::fit
